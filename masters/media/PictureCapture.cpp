/*
 * Runs a scan or a camera session and hands the result to a CaptureTarget. Both functions call
 * BeginCapture() first, so the target is reset even when the capture then fails, and they return
 * false on the paths that do not reach TakeCapturedPicture().
 */
#include "PictureCapture.h"

#include "MessageRoutines.h"
#include "WebCamera.h"
#include "yxZTWAIN.h"

namespace kv {

bool CaptureFromScanner(CaptureTarget& target) {
  target.BeginCapture();
  QWidget* owner = target.CaptureOwner();
  // Freed at the end of the scan: the device is closed and the library
  // session ended, so the scanner is free for other programs.
  auto twain = std::make_unique<yxZTWAIN>(owner);
  if (!twain->LoadDSM()) {
    ShowErrorMessage(owner, "TWAINの初期化に失敗しました。スキャナーが使用出来ない可能性があります。");
    return false;
  }
  twain->LoadAndOpenDSM();
  const int chosen = twain->SelectAndOpenSource();
  // 1 ends without a message; other non-zero results are reported as an initialisation failure.
  if (chosen == 1) return false;
  if (chosen != 0) {
    ShowErrorMessage(owner, "TWAINの初期化に失敗しました。スキャナーが使用出来ない可能性があります。");
    return false;
  }
  if (twain->LastError() != 0) {
    twain->CloseSource();
    ShowErrorMessage(owner, "スキャナーから取り込み中にエラーが発生しました、処理を中止します。");
    return false;
  }
  twain->SetShowUI(true);
  twain->Acquire();
  twain->CloseSource();
  target.TakeCapturedPicture(twain->Picture());
  return true;
}

bool CaptureFromWebCamera(CaptureTarget& target, CameraFrameSource* source) {
  target.BeginCapture();
  QWidget* owner = target.CaptureOwner();
  std::unique_ptr<CameraFrameSource> own;
  if (source == nullptr) {
    own = std::make_unique<QtCameraFrameSource>();
    source = own.get();
  }
  if (!source->HasDevice()) {
    ShowErrorMessage(owner, "ＷＥＢカメラの接続を確認する事が出来ませんでした。");
    return false;
  }
  CameraPreviewWindow preview;
  bool failed = false;
  source->onFrame = [&preview](const QVideoFrame& frame) { preview.OfferFrame(frame); };
  source->onError = [&failed](const QString&) { failed = true; };
  // Declared after `preview`, `failed` and `own`, so it is destroyed before them on each return:
  // the callbacks, which hold references to the first two, are gone by then.
  struct Stopper {
    CameraFrameSource* s;
    ~Stopper() {
      s->Stop();
      s->onFrame = nullptr;
      s->onError = nullptr;
    }
  } stopper{source};
  source->Start();
  preview.show();
  preview.raise();
  for (;;) {
    preview.SetFrozen(false);
    if (AskYesNo(owner, "現在の画像を取得しますか？") != kAnswerYes) return false;
    preview.SetFrozen(true);
    if (failed || preview.Shown().isNull()) {
      ShowErrorMessage(owner, "ＷＥＢカメラから画像を取得できませんでした。");
      return false;
    }
    const int answer = AskYesNoCancel(owner, "現在の画像で登録しますか？");
    // The top of the loop thaws the preview again. `failed` is not reset, so a camera error in the
    // meantime still ends the capture.
    if (answer == kAnswerNo) continue;
    if (answer != kAnswerYes) return false;
    const QImage picture = preview.Shown();
    // The stopper calls Stop() again on return, so a source must accept a second call.
    source->Stop();
    target.TakeCapturedPicture(picture);
    return true;
  }
}

}  // namespace kv
