// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs.h"
#include "fake_file_chooser.h"
#include "fake_prompter.h"

namespace zorvan::testing {

// The console's dialogs answered by a test: the questions and messages by `prompter`, the
// file dialogs by `files`.
using FakeDialogs = JoinedDialogs<FakePrompter, FakeFileChooser>;

} // namespace zorvan::testing
