#pragma once
// The last steps of start-up: the window centred on the primary screen, shown after 10 ms.

class QMainWindow;

void centre_and_show(QMainWindow& window);
