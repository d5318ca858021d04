#pragma once
// The "level" kind of content bundle: a LevelSO named after its asset. Data shape, fields in Stage order:
//   {"stages": [{"pdIntroIdle": "TemplateName" | null, "pdIntro": ..., "pdSuccess": ..., "pdFail": ...,
//                "questText": "", "answer1Text": "", "answer2Text": "", "isSpecialCaseSelection": false,
//                "hasThirdAnswer": false, "answer3Text": "", "hasRewardedAnswer": false,
//                "pdRewardedAnswer": "TemplateName" | null, "rewardedAnswerText": "",
//                "rewardedAnswerSprite": "SpriteName" | null, "rightAnswer": 0}]}
// Template and sprite names resolve in the same bundle. Texts default to "", flags to false,
// rightAnswer to 0 (0, 1 or 2; a whole number, 2.0 included); a template may be null or absent
// (whether a stage needs it is a content rule checked elsewhere). At least one stage; unknown
// fields are refused. Faults are FieldErrors naming the field inside the asset's data. The level's findSprite and findMesh look in the bundle's sprite and mesh tables,
// which it keeps alive by itself, so unloading the bundle frees everything the level does not use.

// Registers the kind with ContentBundle; call before reading packs. Idempotent.
void RegisterLevelAssetKind();
