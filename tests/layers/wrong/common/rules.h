#pragma once
#include "os/files.h"
#include "rules_p.h"
#include <sys/stat.h>
#include "desktop/window.h"
