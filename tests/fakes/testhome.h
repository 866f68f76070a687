#pragma once

// What every window test starts from: the program's files under a folder of its own (ayar.ini,
// grid.ini), Turkish number formats, and an exit that no test asked for failing the test instead
// of ending the run.

#include "platform/processexit.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>

namespace dovrek::test {

class TestHome {
public:
    // Call from initTestCase; false when the folder could not be made.
    bool setUp()
    {
        if (!m_dir.isValid())
            return false;
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        m_unexpected = std::make_unique<ExitInterceptor>();
        return true;
    }

    QString path() const { return m_dir.path(); }
    bool exitRequested() const { return m_unexpected && m_unexpected->requested(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ExitInterceptor> m_unexpected;
};

} // namespace dovrek::test
