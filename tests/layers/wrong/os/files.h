#pragma once
#include <QString>
#include <unistd.h>
#include "common/rules.h"
