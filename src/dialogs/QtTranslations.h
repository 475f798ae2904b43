#pragma once

// Installs Qt's own Traditional Chinese texts (buttons and labels of the file, folder and
// message dialogs Qt draws itself) and makes Traditional Chinese the language of the texts
// Qt takes from the system (file types); false when the translation file is not found.
bool loadQtTranslations();
