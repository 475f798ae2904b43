/*
 * Keeps the installed box in a static pointer that starts at, and falls back to, a box writing
 * each text as one UTF-8 line to standard error.
 */
#include "common/WarningBox.h"

#include <cstdio>

namespace {

class StandardErrorBox : public WarningBox {
public:
    void show(const QString& text) override {
        std::fputs(text.toUtf8().constData(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    void beep() override {}
};

StandardErrorBox g_standardError;
WarningBox* g_box = &g_standardError;

} // namespace

WarningBox& WarningBox::current() { return *g_box; }

void WarningBox::install(WarningBox* box) { g_box = box ? box : &g_standardError; }
