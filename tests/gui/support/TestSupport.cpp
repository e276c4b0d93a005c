// Shared helpers of the GUI tests (the header-only ones live beside this file).
#include "support/ScriptedMessageBoxes.h"
