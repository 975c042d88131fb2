#include "desktop/window.h"
#include "common/rules.h"
#include <xcb/xcb.h>
#include <iconv.h>
#include "nowhere/thing.h"
