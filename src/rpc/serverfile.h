#pragma once

#include "servercall.h"

#include <QString>

#include <functional>

class QIODevice;

namespace dovrek {

// Every file the server sends (receipts, reports, documents, the setup program) comes through
// fetchServerFile: the transfer is copied in blocks into a temporary file beside the target,
// its size compared with the length the server announced, and only a complete file is renamed
// over the target, so an earlier file of that name survives any failed transfer. Then the file
// is opened, when it is of a known document type.

// Starts the transfer on the proxy: the stream (owned by the proxy) and its announced length.
using StreamFetch = std::function<QIODevice *(TServerMethods1Client &proxy, qint64 &announced)>;
// Bytes copied so far and the announced total; at most every 100 ms, and once at the end.
using FetchProgress = std::function<void(qint64 received, qint64 total)>;

// Instead of StreamFetch, for large files: the transfer handed over block by block as it arrives,
// so the file never sits in memory; the name may come with the answer.
using StreamedFetch = std::function<void(TServerMethods1Client &proxy, const TServerMethods1Client::DocumentHead &head,
                                         const TServerMethods1Client::StreamBytes &bytes)>;

struct ServerFile {
    QString folder;          // created when missing
    QString name;            // only its base name counts: a name the server gives cannot leave the folder
                             // (a streamed fetch without one takes the name of the answer)
    StreamFetch fetch;
    FetchProgress progress{};
    bool open = true;        // open it afterwards (only a known document type is opened)
    bool warn = true;        // tell the user, in Turkish, when no file came of it
    StreamedFetch streamed{};
    int progressIntervalMs = 100;
    // A file of the target's name exists: true replaces it, false keeps it and saves under a free
    // name beside it ("ad (2).pdf"). Unset: replaced (files the program names itself).
    std::function<bool(const QString &path)> replaceExisting{};
};

struct SavedFile {
    enum Outcome {
        Saved,
        NoConnection, // the connection attempt failed (told as the Report says)
        CallFailed,   // the server or the transfer raised an error (told as the Report says)
        Incomplete,   // nothing announced, or fewer or more bytes than announced
        NotWritten,   // the folder or the file could not be written
        BadName,      // no usable file name
    };
    Outcome outcome = BadName;
    QString path;         // the target
    bool opened = false;
    explicit operator bool() const { return outcome == Saved; }
};

SavedFile fetchServerFile(Connection &bagc, Via via, Report report, const ServerFile &file);

// "ad.pdf" in the folder, or "ad (2).pdf", "ad (3).pdf" … when taken.
QString freeFileName(const QString &folder, const QString &base);

// The last part of a name, after any "/" or "\"; empty for nothing usable ("", ".", "..").
QString safeBaseName(const QString &name);
// Documents the program opens after saving them: PDF, spreadsheets, text, office files, pictures.
bool isKnownDocument(const QString &fileName);

} // namespace dovrek
