#pragma once

class QWidget;

// Keeps window above every window not kept so, and shows it; its place and
// size stay as they are.
void KeepAboveOthers(QWidget *window);
