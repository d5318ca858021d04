#pragma once
// PlaySession: one run of `tobin play` — the app (the same App the headless driver runs) shown in
// an SDL window as the device profile's phone, played with the mouse and keys.
//
// Each frame: window events (a click is a tap at that point of the phone, through engine/render/
// Input, unless an advert covers the game; keys toggle the tester overlays and move the clock), then
// the game advances by the real time that passed (whole steps of --step, the driver's, so game
// time does not hang on the display and a recording runs the driver's frames), the real clock moves in whole seconds, the draw list is built once and drawn,
// then the phone's frame, the advert overlay and the tester overlays, and the frame is shown. Frames
// are paced to 60 a second; a frame that would look like the one on screen (no step ran, or nothing
// visible changed, and no overlay shows) is not drawn again — the window keeps showing it (--redraw
// draws every frame, for measuring). A scripted session (PlayScript) runs one step a frame, unpaced, and its
// real clock moves only by the script. Before the first frame is shown the game runs until the
// level's scene is up, so the first frame shows the menu.
//
// Escape, closing the window, --frames N or the end of a script quit as a phone's back-out does:
// App::Quit sends the pause and quit notices and saves the preferences. A recording (--record) and
// the content watcher (--watch) ride along. Main thread only.
#include <SDL.h>

#include <chrono>
#include <deque>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/App.h"
#include "app/window/AdvertOverlay.h"
#include "app/window/ContentWatcher.h"
#include "app/window/EventInspector.h"
#include "app/window/EventLog.h"
#include "app/window/FontLibrary.h"
#include "app/window/FrameGraph.h"
#include "app/window/OverlayPainter.h"
#include "app/window/PhoneView.h"
#include "app/window/PictureDecoder.h"
#include "app/window/PlayOptions.h"
#include "app/window/PlayScript.h"
#include "app/window/SceneRenderer.h"
#include "app/window/Sdl.h"
#include "app/window/SessionRecorder.h"
#include "app/window/WindowAudio.h"
#include "engine/render/DrawList.h"

namespace app::window {

class PlaySession final : private ScriptHost {
 public:
  // Throws std::runtime_error naming what could not start (SDL, the window, the fonts, a recording
  // file) and the app's own start-up errors.
  PlaySession(PlayOptions options, std::ostream& out, std::ostream& err);
  ~PlaySession() override;
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  // Frames, paced, until the session ends; the exit status (0, or 1 when preferences were lost).
  int Run();
  // One frame; false once the session has ended (and quit the app).
  bool Frame();
  // Quits as a phone's back-out does, once.
  void End();
  bool ended() const { return ended_; }

  // What the window shows and holds, for tests and tools.
  App& app() { return *app_; }
  const PhoneView& view() const { return view_; }
  const engine::DrawList& drawList() const { return list_; }
  SceneRenderer& renderer() { return *scene_; }
  // Frames shown so far, each drawn anew or kept on screen because it looked the same.
  long presentedFrames() const { return presented_; }
  // Of those, the frames drawn anew.
  long drawnFrames() const { return drawn_; }
  // The next frame drawn is also read back, before it is shown; Capture() then holds it.
  void RequestCapture() { captureWanted_ = true; }
  SDL_Surface* Capture() const { return capture_.get(); }
  // The window pixel (top-left origin) where a phone point is drawn.
  engine::Vec2 PixelOf(engine::Vec2 phonePoint) const { return view_.ToPixel(phonePoint); }
  WindowAudio& audio() { return audio_; }
  SDL_Window* window() const { return window_.get(); }
  const ContentWatcher* watcher() const { return watcher_.get(); }

 private:
  struct Notice {
    std::string text;
    double until;  // real seconds
  };

  void StartWindow();
  void StartApp();
  void RunUntilTheLevelShows();
  void DecodeAhead(const PhoneView& expected);
  void HandleEvent(const SDL_Event& event);
  void HandleKey(SDL_Keycode key);
  void Click(float windowX, float windowY);
  void TapAt(engine::Vec2 phonePoint);
  std::string HandleFor(const engine::GameObject& object, const engine::Selectable& receiver);
  void Advance(double realSeconds);
  void TickRealClock(double realSeconds);
  void WatchContent();
  void Draw();
  void DrawOverlays();
  bool OverlaysShown() const;
  void Show(std::string text);
  void ApplyAdPolicy(const std::string& policy);
  void OpenAudio();
  void UpdateView();
  double RealNow() const;
  bool SaveFrame(const std::string& file, std::string& error);

  // ScriptHost: the script's commands.
  std::string Tap(const std::string& name) override;
  std::string MoveClock(double seconds) override;
  std::string SetAdPolicy(const std::string& policy) override;
  std::string Screenshot(const std::string& file, const std::optional<std::string>& mustShow) override;
  void Echo(const std::string& text) override;
  void Error(const std::string& text) override;
  double UnscaledTime() const override;
  double Step() const override { return options_.step; }

  PlayOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  std::filesystem::path dataDir_, assetsDir_;
  engine::DeviceProfile device_;

  SdlLibrary sdl_;
  WindowHandle window_;
  RendererHandle sdlRenderer_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<OverlayPainter> painter_;
  PhoneView view_;
  WindowAudio audio_;

  std::shared_ptr<engine::ManualClock> realClock_;
  std::shared_ptr<EventLog> events_;
  std::unique_ptr<App> app_;  // after everything it reports to, so it ends first
  std::unique_ptr<SessionRecorder> recorder_;
  std::unique_ptr<ContentWatcher> watcher_;
  std::unique_ptr<PlayScript> script_;
  std::vector<std::pair<engine::SpriteRef, DecodedPicture>> decodedAhead_;  // from the starting thread

  engine::DrawList list_;  // the frame on screen
  engine::DrawList next_;  // this frame's, until it is drawn
  bool viewChanged_ = true;
  AdvertOverlay advert_;
  EventInspector inspector_;
  FrameGraph graph_;
  bool showEvents_ = false, showGraph_ = false, showProbe_ = false, showHelp_ = false;
  std::optional<engine::Vec2> mouse_;  // window pixels, while over the window
  std::deque<Notice> notices_;

  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  double lastFrameAt_ = -1;       // real seconds of the previous frame
  double clockBacklog_ = 0;       // real time not yet moved onto the real clock
  double backlog_ = 0;            // real time not yet stepped
  long presented_ = 0;
  long drawn_ = 0;
  bool ended_ = false;
  bool captureWanted_ = false;
  bool audioTried_ = false;
  SurfaceHandle capture_;
  std::optional<std::pair<std::string, std::optional<std::string>>> screenshot_;  // file, object that must show
  int exitStatus_ = 0;
};

// `tobin play`: the session from start to end. 0 on success; 1 when the window or the app could
// not start (one line on `err` says why) or preferences were lost.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app::window
