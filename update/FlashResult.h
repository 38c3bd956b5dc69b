#pragma once
// How a firmware flash (command 27) ended. Apart from update/FirmwareFlash.h so that the
// hooks, which carry the outcome to the window's progress dialog, need nothing of the flash.
#include <string>

namespace tavrick {

enum class FlashOutcome {
  Done,                // every packet delivered, the bootloader left
  BadVersion,          // the offered version is no version text
  NoPackage,           // the download failed
  NoImage,             // the package holds no complete image of that version
  ImageRefused,        // empty, above 16 MiB, or not read in full
  NoMouse,             // no bootloader interface of the current mouse
  EnterRefused,        // the bootloader did not take the enter report
  TransferIncomplete,  // a data report was not delivered; the bootloader was left
  Kept,                // the package came over plain HTTP: kept on disk, not flashed
  OtherModel,          // the offer was made for another model than the current one
};
const char* FlashOutcomeName(FlashOutcome outcome);

struct FlashResult {
  FlashOutcome outcome = FlashOutcome::Done;
  std::string kept_path;  // with Kept: where the package lies
};

}  // namespace tavrick
