#pragma once
// The key decoder's view of the keyboard (base::KeyStateSource) over the window layer's
// asynchronous key state, for the pages that capture keys (the button page's custom key, the
// macro page's recorder).
#include "base/Keyboard.h"
#include "platform/gui/Native.h"

namespace tavrick::ui {

class NativeKeyState : public base::KeyStateSource {
 public:
  bool IsKeyDown(int virtual_key) const override {
    return (DUI::Native::GetAsyncKeyState(virtual_key) & 0x8000) != 0;
  }
};

}  // namespace tavrick::ui
