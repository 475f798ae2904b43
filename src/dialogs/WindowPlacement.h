#pragma once

class QWidget;

// Twips (1/1440 inch) to pixels at the classic 15 twips per pixel.
constexpr int twips(int t) {
    return t / 15;
}

// Moves window to the bottom right corner of its screen, 375 twips above the bottom.
void DockBottomRight(QWidget* window);
// Moves window to the middle of its screen, less 375 twips at the bottom.
void CentreOnScreen(QWidget* window);
