#include "FileReplacement.h"

#include "OldFileRemoval.h"
#include "PlatformFiles.h"
#include "TemporaryNames.h"
#include "TemporaryRegistry.h"

#include <set>
#include <utility>

using namespace FileReplaceDetail;

namespace {

constexpr int attemptsAtAFreeName = 100;

// Holds SIGINT, SIGTERM and SIGHUP back while it lives.
class SignalsHeld {
public:
    SignalsHeld() { holdSignals(); }
    ~SignalsHeld() { releaseSignals(); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace

ReplacementError::ReplacementError(const std::string& name, const std::string& reason)
    : std::runtime_error(name + ": cannot write: " + reason), name_(name), reason_(reason) {}

ReplacementFile::ReplacementFile(const std::string& target) : name_(target) {
    TargetFile found;
    if (Reason reason = findTarget(target, found); !reason.empty()) throw ReplacementError(name_, reason);
    target_ = found.path;
    targetExisted_ = found.exists;
    mode_ = found.mode;
    owner_ = found.owner;
    group_ = found.group;

    const std::string folder = folderOf(target_);
    removeTemporariesOnSignals();
    tidyFolderOnce(folder.empty() ? "." : folder);
    for (int attempt = 0; attempt < attemptsAtAFreeName; ++attempt) {
        const std::string temporary = inFolder(folder, temporaryName(nameOf(target_), currentProcess()));
        const std::size_t slot = registerTemporary(temporary);
        bool nameTaken = false;
        Reason reason = createExclusive(temporary, handle_, nameTaken);
        if (reason.empty()) {
            temporary_ = temporary;
            slot_ = slot;
            stage_ = Stage::writing;
            return;
        }
        releaseTemporary(slot);
        if (!nameTaken) throw ReplacementError(name_, reason);
    }
    throw ReplacementError(name_, "no free name for a temporary file beside it");
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : name_(std::move(other.name_)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      targetExisted_(other.targetExisted_),
      mode_(other.mode_),
      owner_(other.owner_),
      group_(other.group_),
      handle_(std::exchange(other.handle_, -1)),
      slot_(other.slot_),
      stage_(std::exchange(other.stage_, Stage::dropped)) {}

ReplacementFile::~ReplacementFile() { drop(); }

void ReplacementFile::drop() noexcept {
    if (stage_ == Stage::writing || stage_ == Stage::finished) {
        closeFile(handle_);
        removeFile(temporary_);
        releaseTemporary(slot_);
    }
    stage_ = Stage::dropped;
}

void ReplacementFile::fail(const std::string& reason) {
    drop();
    throw ReplacementError(name_, reason);
}

void ReplacementFile::write(std::string_view bytes) {
    if (stage_ != Stage::writing) throw std::logic_error("ReplacementFile::write after finish");
    if (Reason reason = writeAll(handle_, bytes); !reason.empty()) fail(reason);
}

void ReplacementFile::finish() {
    if (stage_ != Stage::writing) throw std::logic_error("ReplacementFile::finish twice");
    if (Reason reason = finishFile(handle_, TargetFile{target_, targetExisted_, mode_, owner_, group_}); !reason.empty())
        fail(reason);
    stage_ = Stage::finished;
}

void ReplacementFile::commit() {
    if (stage_ != Stage::finished) throw std::logic_error("ReplacementFile::commit before finish");
    if (Reason reason = flushWritten({temporary_}); !reason.empty()) fail(reason);
    if (Reason reason = moveOver(temporary_, target_); !reason.empty()) fail(reason);
    stage_ = Stage::committed;
    releaseTemporary(slot_);
    flushFolder(folderOf(target_));
}

BatchReplacementError::BatchReplacementError(const ReplacementError& cause, std::vector<ChangedFile> changedFiles,
                                             std::vector<std::string> unchangedFiles)
    : ReplacementError(cause), changed(std::move(changedFiles)), unchanged(std::move(unchangedFiles)) {}

void ReplacementBatch::add(ReplacementFile&& finished) {
    if (finished.stage_ != ReplacementFile::Stage::finished) throw std::logic_error("ReplacementBatch::add of a file not finished");
    files_.push_back(std::move(finished));
}

// Each file is put in place keeping its old file under a second name (see replaceKeepingOld),
// which either goes once all are in place or comes back if one fails. A lone file needs no
// way back: when it fails, nothing was changed.
void ReplacementBatch::commitAll() {
    struct Done {
        ReplacementFile* file;
        std::string keptAt;  // the old file, or empty: it could not be kept (or there was none)
        std::size_t spareSlot;  // keptAt's registry slot when it is a second name
        // Releases the file's registry slots; the kept old file's too unless `keepOld`.
        void release(bool keepOld) const {
            file->stage_ = ReplacementFile::Stage::committed;
            const bool oldUnderTemporary = keptAt == file->temporary_;
            if (!(keepOld && oldUnderTemporary)) releaseTemporary(file->slot_);
            if (!keptAt.empty() && !oldUnderTemporary && !keepOld) releaseTemporary(spareSlot);
        }
    };
    std::vector<Done> done;
    done.reserve(files_.size());
    std::set<std::string> folders;
    const SignalsHeld held;
    // Every file's content on the disk before the first rename, at once where it can be.
    std::vector<std::string> written;
    for (const ReplacementFile& file : files_) written.push_back(file.temporary_);
    if (Reason reason = flushWritten(written); !reason.empty()) {
        const ReplacementError cause(files_.front().name_, reason);
        std::vector<std::string> unchanged;
        for (ReplacementFile& file : files_) {
            unchanged.push_back(file.name_);
            file.drop();
        }
        files_.clear();
        throw BatchReplacementError(cause, {}, std::move(unchanged));
    }
    for (ReplacementFile& file : files_) {
        Reason reason;
        std::string keptAt;
        std::size_t spareSlot = 0;  // the second name's registry slot, while it exists
        if (files_.size() == 1 || !file.targetExisted_) {
            reason = moveOver(file.temporary_, file.target_);
        } else {
            // Registered as a temporary file, so that a signal removes it once the old
            // file goes in the background.
            const std::string spare = inFolder(folderOf(file.target_), temporaryName(nameOf(file.target_), currentProcess()));
            spareSlot = registerTemporary(spare);
            reason = replaceKeepingOld(file.temporary_, file.target_, spare, keptAt);
            if (keptAt != spare) releaseTemporary(spareSlot);
        }
        if (!reason.empty()) {
            const ReplacementError cause(file.name_, reason);
            // Undone from the last one back, so that a target given twice gets its first
            // old file back; reported in the order added.
            std::vector<bool> undone(done.size(), false);
            for (std::size_t i = done.size(); i-- > 0;) {
                Done& d = done[i];
                // A new file is undone by removing it; an old one comes back in one step.
                // An old file that cannot come back stays where it was kept, never removed.
                if (!d.file->targetExisted_) {
                    removeFile(d.file->target_);
                    undone[i] = true;
                } else if (!d.keptAt.empty()) {
                    undone[i] = moveOver(d.keptAt, d.file->target_).empty();
                }
                d.release(false);
            }
            std::vector<BatchReplacementError::ChangedFile> changed;
            std::vector<std::string> unchanged;
            for (std::size_t i = 0; i < done.size(); ++i) {
                if (undone[i])
                    unchanged.push_back(done[i].file->name_);
                else
                    changed.push_back({done[i].file->name_, done[i].keptAt});
            }
            for (std::size_t i = done.size(); i < files_.size(); ++i) {
                unchanged.push_back(files_[i].name_);
                files_[i].drop();
            }
            files_.clear();
            throw BatchReplacementError(cause, std::move(changed), std::move(unchanged));
        }
        done.push_back({&file, keptAt, spareSlot});
        folders.insert(folderOf(file.target_));
    }
    for (const std::string& folder : folders) flushFolder(folder);
    // All in place and on the disk: the kept old files go, on a thread of their own, each
    // staying registered until it is gone.
    std::vector<KeptOldFile> oldFiles;
    for (const Done& d : done) {
        if (!d.keptAt.empty()) oldFiles.push_back({d.keptAt, d.keptAt == d.file->temporary_ ? d.file->slot_ : d.spareSlot});
        d.release(true);
    }
    files_.clear();
    removeInBackground(std::move(oldFiles));
}

void ReplacementBatch::waitForOldFiles() { waitForBackgroundRemoval(); }
