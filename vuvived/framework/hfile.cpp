#include "framework/hfile.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kvr {
namespace {

const char libraryAnchor = 0;

CString executablePath()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return CString();
    buffer[n] = 0;
    return CString(static_cast<const char*>(buffer));
}

} // namespace

Module libraryModule()
{
    return &libraryAnchor;
}

namespace {

std::mutex kernelMutex;
Module kernelInstance = nullptr;  // guarded by kernelMutex
CString kernelFolder;             // guarded by kernelMutex

} // namespace

void setKernelModule(Module instance, const CString& folder)
{
    std::lock_guard lock(kernelMutex);
    kernelInstance = instance;
    kernelFolder = instance ? folder : CString();
    if (kernelFolder.GetLength() > 0 && kernelFolder.Ptr()[kernelFolder.GetLength() - 1] != '/')
        kernelFolder += '/';
}

Module kernelModule()
{
    std::lock_guard lock(kernelMutex);
    return kernelInstance ? kernelInstance : libraryModule();
}

CString moduleFileName(Module module)
{
    if (!module)
        return executablePath();
    Dl_info info{};
    if (!::dladdr(module, &info) || !info.dli_fname || !*info.dli_fname)
        return CString();
    // The loader names the main program as it was started (possibly relative).
    if (info.dli_fname[0] != '/')
        return executablePath();
    return CString(info.dli_fname);
}

} // namespace kvr

// ---- path texts ----

namespace kvr {

CString moduleDir(Module module)
{
    {
        std::lock_guard lock(kernelMutex);
        if (module && module == kernelInstance)
            return kernelFolder;
    }
    return ExtractFileDir(moduleFileName(module));
}

} // namespace kvr

namespace kvr {

namespace {

std::mutex programFolderMutex;
std::string programFolderSet;  // guarded by programFolderMutex

// The library's data folder: $TARVISK_HOME, else $XDG_DATA_HOME/tarvisk, else
// ~/.local/share/tarvisk; the current folder when none of them is known.
std::string dataFolder()
{
    std::string folder;
    if (const char* home = std::getenv("TARVISK_HOME"); home && *home) {
        folder = home;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        folder = std::string(xdg) + "/tarvisk";
    } else if (const char* user = std::getenv("HOME"); user && *user == '/') {
        folder = std::string(user) + "/.local/share/tarvisk";
    } else {
        char buf[PATH_MAX];
        return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
    }
    // Made when missing, each level in turn (an error shows when a file is written there).
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0777);
        if (slash == std::string::npos)
            break;
    }
    return folder;
}

} // namespace

void setProgramFolder(const std::string& folder)
{
    std::lock_guard lock(programFolderMutex);
    programFolderSet = folder;
}

std::string programFolder()
{
    {
        std::lock_guard lock(programFolderMutex);
        if (!programFolderSet.empty())
            return programFolderSet;
    }
    return dataFolder();
}

std::string programFile(const std::string& name)
{
    // A whole path (a file the user chose) stays as it is; a name, also one in a
    // sub-folder such as Logs/, lies under the program folder.
    if (!name.empty() && name.front() == '/')
        return name;
    return programFolder() + "/" + name;
}

} // namespace kvr

CString GetModuleDir()
{
    return kvr::moduleDir(kvr::kernelModule());
}

CString ExtractFileDir(const CString& path)
{
    const char* text = path.Ptr();
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        if (text[i] == '/') {
            CString dir(path);
            dir.Truncate(i + 1);
            return dir;
        }
    }
    return CString();
}

CString ExtractFileTitle(const CString& path)
{
    const char* text = path.Ptr();
    int start = 0;
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        if (text[i] == '/') {
            start = i + 1;
            break;
        }
    }
    CString title(text + start);
    const char* name = title.Ptr();
    for (int i = title.GetLength() - 1; i > 0; --i) {
        if (name[i] == '.') {
            title.Truncate(i);
            break;
        }
    }
    return title;
}

namespace {

// The index of the dot that starts the file name's extension, -1 when it has none. Only
// the name's own dot counts: a dot in a folder's name ("/dati.2024/porta") starts no
// extension, and cutting the path there would name another file in another folder. A
// leading dot of the name is not one either, in a folder as for the bare name ".cfg":
// taken as one, the whole name would be cut away, and ChangeFileExt of "/dati/.porta"
// with "cfp" would give "/dati/.cfp", the name chosen lost.
int extensionDot(const CString& path)
{
    const char* text = path.Ptr();
    for (int i = path.GetLength() - 1; i > 0; --i) {
        if (text[i] == '/')
            return -1;
        if (text[i] == '.')
            return text[i - 1] == '/' ? -1 : i;
    }
    return -1;
}

} // namespace

CString ExtractFileExt(const CString& path)
{
    const int dot = extensionDot(path);
    return dot < 0 ? CString() : CString(path.Ptr() + dot + 1);
}

CString ChangeFileExt(const CString& path, CString ext)
{
    if (path.GetLength() == 0)
        return CString();
    CString result(path);
    const int dot = extensionDot(result);
    if (dot >= 0)
        result.Truncate(dot);
    if (ext.GetLength() > 0) {
        result += '.';
        result += ext;
    }
    return result;
}

// ---- ChFile ----

namespace kvr {

bool resolvePath(kvr::Module module, const char* name, const char* dir, CString& path)
{
    if (!name)
        return false;
    const char* slash = std::strchr(name + (name[0] ? 1 : 0), '/');
    if (slash) {
        path = name;
    } else if (dir && *dir) {
        path = dir;
        path += name;
    } else {
        path = moduleDir(module);
        path += name;
    }
    return true;
}

} // namespace kvr

namespace {

enum OpenMode { ReadWriteOrCreate, ReadWrite, ReadOnly, CreateTruncate };

} // namespace

ChFile::ChFile()
{
    ClassIdentification(4040105);
}

ChFile::~ChFile()
{
    Close();
}

int ChFile::OpenWith(kvr::Module module, const char* name, const char* dir, int mode)
{
    if (handle_ >= 0)
        return 0;
    CString path;
    if (!kvr::resolvePath(module, name, dir, path))
        return 0;
    path_ = path;
    count_ = 0;
    const char* p = path_.c_str();
    int fd = -1;
    switch (mode) {
    case ReadWriteOrCreate:
        fd = ::open(p, O_RDWR | O_CLOEXEC);
        if (fd < 0)
            fd = ::open(p, O_RDWR | O_CREAT | O_CLOEXEC, 0666);  // never truncates
        break;
    case ReadWrite:
        fd = ::open(p, O_RDWR | O_CLOEXEC);
        break;
    case ReadOnly:
        fd = ::open(p, O_RDONLY | O_CLOEXEC);
        break;
    case CreateTruncate:
        fd = ::open(p, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        break;
    }
    if (fd < 0)
        return 0;
    handle_ = fd;
    return 1;
}

int ChFile::OpenOrCreate(kvr::Module module, const char* name, const char* dir)
{
    return OpenWith(module, name, dir, ReadWriteOrCreate);
}

int ChFile::OpenReadWrite(kvr::Module module, const char* name, const char* dir)
{
    return OpenWith(module, name, dir, ReadWrite);
}

int ChFile::OpenRead(kvr::Module module, const char* name, const char* dir)
{
    return OpenWith(module, name, dir, ReadOnly);
}

int ChFile::Create(kvr::Module module, const char* name, const char* dir)
{
    return OpenWith(module, name, dir, CreateTruncate);
}

void ChFile::Close()
{
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
    count_ = 0;
}

int ChFile::Transfer(bool write, void* data, int bytes)
{
    if (handle_ < 0 || bytes <= 0 || !data)
        return 0;
    auto* p = static_cast<char*>(data);
    int done = 0;
    while (done < bytes) {
        const ssize_t r = write ? ::write(handle_, p + done, static_cast<size_t>(bytes - done))
                                : ::read(handle_, p + done, static_cast<size_t>(bytes - done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;  // error, or the end of the file
        done += static_cast<int>(r);
    }
    return done;
}

// The count grows by the bytes really moved. A POSIX read or write may move fewer bytes
// than asked (a signal, a full disk), where the 16-bit-compatible file calls of a disk file
// move the whole request, so Transfer repeats the call until the request is done, the
// file ends or the call fails. Adding a failed call's -1 to the count is not copied: a
// first write that failed left the count at -1, which the typed operations read as
// success (a failure reported as success).
int ChFile::Write(const void* data, int bytes)
{
    if (bytes == 0)
        return count_;
    count_ += Transfer(true, const_cast<void*>(data), bytes);
    return count_;
}

int ChFile::Read(void* data, int bytes)
{
    if (bytes == 0)
        return count_;
    count_ += Transfer(false, data, bytes);
    return count_;
}

void ChFile::Printf(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    CString text;
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        char* buffer = text.GetBuffer(n);
        std::vsnprintf(buffer, static_cast<size_t>(n) + 1, format, args);
        Write(buffer, n);
    }
    va_end(args);
}

// The typed operations are true only when every byte of the values moved. Answering true
// whenever the running count was not 0 reported a failed write or a read past the end of
// the file as success once anything had moved before; a read that the file cannot hold is
// refused before anything is read, so a damaged stored count never fills values with
// stale bytes.
template <class T> bool ChFile::WriteItems(const T* items, int n)
{
    constexpr int size = kvr::storedSize<T>;
    if (n < 0 || (n > 0 && !items) || n > INT_MAX / size)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * size);
    for (int i = 0; i < n; ++i)
        kvr::encodeValue(items[i], bytes.data() + static_cast<size_t>(i) * size);
    const int total = n * size;
    if (total == 0)
        return true;
    const int moved = Transfer(true, bytes.data(), total);
    count_ += moved;
    return moved == total;
}

template <class T> bool ChFile::ReadItems(T* items, int n)
{
    constexpr int size = kvr::storedSize<T>;
    if (n < 0 || (n > 0 && !items) || n > INT_MAX / size)
        return false;
    const int total = n * size;
    if (total == 0)
        return true;
    const long long left = BytesLeft();
    if (left >= 0 && total > left)
        return false;  // the file cannot hold them; nothing is read
    std::vector<uint8_t> bytes(static_cast<size_t>(total));
    const int moved = Transfer(false, bytes.data(), total);
    count_ += moved;
    if (moved != total)
        return false;
    for (int i = 0; i < n; ++i)
        items[i] = kvr::decodeValue<T>(bytes.data() + static_cast<size_t>(i) * size);
    return true;
}

#define KVR_DEFINE_TYPED(T)                                                                        \
    bool ChFile::WriteArray(const T* items, int n) { return WriteItems(items, n); }                \
    bool ChFile::ReadArray(T* items, int n) { return ReadItems(items, n); }                        \
    bool ChFile::WriteValue(const T* value) { return WriteItems(value, 1); }                       \
    bool ChFile::ReadValue(T* value) { return ReadItems(value, 1); }
KVR_DEVICE_TYPES(KVR_DEFINE_TYPED)
#undef KVR_DEFINE_TYPED

long long ChFile::BytesLeft()
{
    if (handle_ < 0)
        return 0;
    struct stat st {};
    const off_t position = ::lseek(handle_, 0, SEEK_CUR);
    if (::fstat(handle_, &st) != 0 || position < 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size > position ? static_cast<long long>(st.st_size - position) : 0;
}

int ChFile::GetSize()
{
    struct stat st {};
    if (handle_ < 0 || ::fstat(handle_, &st) != 0)
        return -1;
    return st.st_size > INT_MAX ? INT_MAX : static_cast<int>(st.st_size);
}

int ChFile::SeekEnd()
{
    if (handle_ < 0)
        return -1;
    const off_t end = ::lseek(handle_, 0, SEEK_END);
    if (end < 0)
        return -1;
    count_ = end > INT_MAX ? INT_MAX : static_cast<int>(end);
    return count_;
}

int ChFile::Seek(int offset)
{
    if (handle_ < 0 || offset < 0)
        return -1;
    const off_t position = ::lseek(handle_, offset, SEEK_SET);
    if (position < 0)
        return -1;
    count_ = static_cast<int>(position);
    return count_;
}

// ---- FileBufferkvr ----

FileBufferkvr::~FileBufferkvr()
{
    std::free(block_);
}

bool FileBufferkvr::Attach(ChFile* file, int blockSize)
{
    if (!file || blockSize <= 0)
        return false;
    std::free(block_);
    block_ = nullptr;
    blockSize_ = blockSize;
    file_ = file;
    fileSize_ = file->GetSize();
    if (fileSize_ < 0)
        fileSize_ = 0;
    blockOffset_ = fileSize_ + 10;  // no block held
    block_ = static_cast<char*>(std::malloc(static_cast<size_t>(blockSize)));
    if (!block_)
        throw kvr::AllocationFailure;
    return true;
}

const char* FileBufferkvr::GetAt(int offset)
{
    if (!block_ || offset < 0 || offset >= fileSize_)
        return nullptr;
    const int start = offset / blockSize_ * blockSize_;
    const int length = start + blockSize_ >= fileSize_ ? fileSize_ - start : blockSize_;
    blockOffset_ = fileSize_ + 10;
    if (file_->Seek(start) != start || !file_->ReadArray(block_, length))
        return nullptr;
    blockOffset_ = start;
    return block_ + (offset - start);
}
