#pragma once

#include <QString>

// The text of the latest Execute, which the away display prints.
extern QString StatusText;
