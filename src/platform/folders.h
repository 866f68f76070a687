#pragma once

#include <QString>

#include <stdexcept>

namespace dovrek {

class FolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's folders, without a trailing separator. They follow the XDG variables, so tests move
// them with QStandardPaths::setTestModeEnabled or by pointing XDG_DATA_HOME / HOME elsewhere.

// The program's data folder "dovrek" under the user's application data; created when missing.
QString GetAppDataDir();

// Documents, desktop and downloads: the program writes files there, so they are created when
// missing. GetDesktop throws FolderError when the system knows no desktop folder at all.
QString GetBelgelerim();
QString GetDesktop();
QString GetDownloads();

} // namespace dovrek
