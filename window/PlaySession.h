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

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "window/AdvertOverlay.h"
#include "window/EventLog.h"
#include "window/FontLibrary.h"
#include "window/FrameCapture.h"
#include "window/FramePacer.h"
#include "window/PhoneWindow.h"
#include "window/PictureDecoder.h"
#include "window/PlayOptions.h"
#include "window/PlayScript.h"
#include "window/SessionAudio.h"
#include "window/SessionRecording.h"
#include "window/SessionScriptHost.h"
#include "window/SessionWatch.h"
#include "window/TesterOverlays.h"
#include "engine/render/DrawList.h"

namespace app::window {

// The session conducts; each concern is a class of its own: the window (PhoneWindow), its time
// (FramePacer), the script host (SessionScriptHost, also the tester's clock and advert keys), the
// recording (SessionRecording), the content watcher (SessionWatch), the tester's overlays
// (TesterOverlays), the sound (SessionAudio) and frames read back (FrameCapture).
class PlaySession final {
 public:
  // Throws std::runtime_error naming what could not start (SDL, the window, the fonts, a recording
  // file) and the app's own start-up errors.
  PlaySession(PlayOptions options, std::ostream& out, std::ostream& err);
  ~PlaySession();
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
  const PhoneView& view() const { return window_.view(); }
  const engine::DrawList& drawList() const { return list_; }
  SceneRenderer& renderer() { return window_.scene(); }
  // Frames shown so far, each drawn anew or kept on screen because it looked the same.
  long presentedFrames() const { return presented_; }
  // Of those, the frames drawn anew.
  long drawnFrames() const { return drawn_; }
  // The next frame drawn is also read back, before it is shown; Capture() then holds it.
  void RequestCapture() { capture_.Request(); }
  SDL_Surface* Capture() const { return capture_.frame(); }
  // The window pixel (top-left origin) where a phone point is drawn.
  engine::Vec2 PixelOf(engine::Vec2 phonePoint) const { return window_.view().ToPixel(phonePoint); }
  WindowAudio& audio() { return audio_.device(); }
  SDL_Window* window() const { return window_.window(); }
  const ContentWatcher* watcher() const { return watch_ ? &watch_->watcher() : nullptr; }

 private:
  void StartApp();
  void RunUntilTheLevelShows();
  void DecodeAhead(const PhoneView& expected);
  void HandleEvent(const SDL_Event& event);
  void HandleKey(SDL_Keycode key);
  void Click(float windowX, float windowY);
  void TapAt(engine::Vec2 phonePoint);
  void Advance(double realSeconds);
  void Draw();
  bool OverlaysShown() const;
  const std::vector<std::string>& Faults() const;
  void Show(std::string text);
  void ApplyAdPolicy(const std::string& policy);

  PlayOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  std::filesystem::path dataDir_, assetsDir_;
  engine::DeviceProfile device_;
  FramePacer pacer_;

  SdlLibrary sdl_;
  std::unique_ptr<FontLibrary> fonts_;
  PhoneWindow window_;
  SessionAudio audio_;
  FrameCapture capture_;

  std::shared_ptr<engine::ManualClock> realClock_;
  std::shared_ptr<EventLog> events_;
  SessionRecording recording_;
  std::unique_ptr<App> app_;  // after everything it reports to, so it ends first
  std::unique_ptr<SessionScriptHost> host_;
  std::unique_ptr<SessionWatch> watch_;
  std::unique_ptr<PlayScript> script_;
  std::vector<std::pair<engine::SpriteRef, DecodedPicture>> decodedAhead_;  // from the starting thread

  engine::DrawList list_;  // the frame on screen
  engine::DrawList next_;  // this frame's, until it is drawn
  AdvertOverlay advert_;
  TesterOverlays overlays_;

  long presented_ = 0;
  long drawn_ = 0;
  bool ended_ = false;
  int exitStatus_ = 0;
};

// `tobin play`: the session from start to end. 0 on success; 1 when the window or the app could
// not start (one line on `err` says why) or preferences were lost.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app::window
