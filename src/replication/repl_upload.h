// Upload: the rows of a period read in one snapshot, written as extracts,
// packed with the manifest, read back and checked, then moved into place.
// Not for the windows.
#pragma once

#include "replication/repl_context.h"

namespace repl {

class Uploader {
public:
    explicit Uploader(ReplContext& cx) : cx_(cx) {}

    // Writes the transport file; returns its path (see TReplDM::Upload).
    QString Upload(const QString& folder, const QString& fileName, const QDate& start, const QDate& end, bool replace);
    QString uploadPath(const QString& folder, const QString& fileName) const;
    QString uploadExtension() const;

private:
    struct Job;

    void checkUploadArguments(const QString& folder, const QString& fileName, const QDate& start, const QDate& end,
                              bool replace) const;
    void fillUploadIdentity(Manifest& m, const QDateTime& from);
    void writeTableExtract(Job& u, const ReplRule& r);
    void writeKeyExtract(Job& u);
    void writeDeletionExtract(Job& u);
    void packAndVerify(Job& u);
    void saveReplicationParams(const QString& folder, const QDate& end);
    int senderOfFile(const QString& path, const QString& scratch, bool* main);
    void checkNameFree(const Job& u, bool replace);

    ReplContext& cx_;
};

} // namespace repl
