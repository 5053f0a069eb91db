// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "settings/Settings.h"

namespace lectoria::ui {

/// How a part of the window changes a preference: it hands the change to the window, which holds
/// the one writable copy of the settings and writes them to the profile. Parts read the settings
/// through a const reference to that copy.
using ChangePreferences = std::function<void(const std::function<void(settings::Settings&)>& change)>;

} // namespace lectoria::ui
