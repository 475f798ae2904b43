#pragma once

// Installs Qt's own Traditional Chinese texts (buttons and labels of the file, folder and
// message dialogs Qt draws itself); false when the translation file is not found.
bool loadQtTranslations();
