#pragma once
// Everything the main window implements: the device side (device/UiHooks.h: mouse state,
// pages, pop-ups) and the update side (update/UpdateService.h: labels, buttons, offers,
// download and flash progress). It sits here, above both, so the device layer never sees the
// update service.
#include "device/UiHooks.h"
#include "update/UpdateService.h"

namespace tavrick {

class UiHooks : public DeviceUiHooks, public UpdateHooks {};

}  // namespace tavrick
