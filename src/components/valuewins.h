#pragma once
// The program's value widgets: number edits, value displays, buttons and choices.
#include "components/stored_control.h"
#include "components/valuewins_choice.h"
#include "components/valuewins_display.h"
#include "components/valuewins_edit.h"
#include "components/valuewins_logic.h"
