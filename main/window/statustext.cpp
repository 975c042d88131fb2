/*
 * Defines the shared string, which is empty until something assigns it.
 */
#include "main/window/statustext.h"

QString StatusText;
