#pragma once
// Files of the plate library: the file device ChFile, the module-folder rule for file
// names, the path-text functions and a block cache for scanning large files.
//
// Path rule: a name with a "/" anywhere but in first place is used as it stands; any
// other name is put after the directory given (with its trailing "/") or, without one,
// after the directory of the given module. A module is any address inside a loaded
// module (the library itself, a program); its file is found with dladdr. A null module
// stands for the program's executable.

#include "framework/cstring.h"
#include "framework/device.h"

#include <string>

namespace kvr {

using Module = const void*;

// The module that holds the library's code; the kernel's instance until the window
// kernel is started with another one.
Module libraryModule();
// The full path of the module's file; "" when it cannot be obtained.
CString moduleFileName(Module module);
// The path a file name stands for under the rule above; false for a null name.
bool resolvePath(Module module, const char* name, const char* dir, CString& path);

// The kernel's module: the instance the window kernel was started with, whose files live
// in the folder that was current at the start (never beside the library). Until a start,
// the library itself. A null instance forgets the start.
void setKernelModule(Module instance, const CString& folder);
Module kernelModule();
// The directory a module's bare file names resolve in, with its trailing "/"; "" when
// unknown. For the kernel's module, the folder of its start.
CString moduleDir(Module module);

// The program folder, where the library keeps its own files (serial settings, logs,
// recordings, its registry): the folder current at _Inizializza_PstrFreniKvr; until
// that call, the library's data folder ($TARVISK_HOME when set, else the user's data
// folder ".../tarvisk", made when missing). Never the library's own folder, which may be
// read-only. An empty folder forgets the one set.
void setProgramFolder(const std::string& folder);
std::string programFolder();
// A library file in the program folder (a name in a sub-folder such as "Logs/" too); a
// whole path, one that starts with "/", is used as it stands.
std::string programFile(const std::string& name);

} // namespace kvr

class CWin;

class ChFile : public CDevice {
public:
    ChFile();
    ChFile(const ChFile&) = delete;
    ChFile& operator=(const ChFile&) = delete;
    ~ChFile() override;

    // Open for reading and writing, creating a missing file (an existing one is kept).
    int OpenOrCreate(kvr::Module module, const char* name, const char* dir = nullptr);
    // Open an existing file for reading and writing.
    int OpenReadWrite(kvr::Module module, const char* name, const char* dir = nullptr);
    // Open an existing file for reading.
    int OpenRead(kvr::Module module, const char* name, const char* dir = nullptr);
    // Create the file, or truncate an existing one, for reading and writing.
    int Create(kvr::Module module, const char* name, const char* dir = nullptr);
    void Close();
    // The open picker (filter description|*.ext| and all files); the chosen file is opened,
    // or created when missing. 0 when cancelled or when it fails to open.
    int OpenWithDialog(CWin* parent, const char* description, const char* ext, const char* title,
                       const char* dir);
    // The save picker with the same filter; the extension is forced, an existing file is
    // overwritten only when the user says so. 1 when created.
    int CreateWithDialog(CWin* parent, const char* description, const char* ext, const char* title,
                         const char* dir);

    // Raw bytes: the running count of bytes moved since opening (0 bytes: no call).
    int Write(const void* data, int bytes) override;
    int Read(void* data, int bytes) override;
    // Formatted text, written without terminator, however long.
    __attribute__((format(printf, 2, 3))) void Printf(const char* format, ...) override;

#define KVR_OVERRIDE_TYPED(T)                                                                      \
    bool WriteArray(const T* items, int n) override;                                               \
    bool ReadArray(T* items, int n) override;                                                      \
    bool WriteValue(const T* value) override;                                                      \
    bool ReadValue(T* value) override;
    KVR_DEVICE_TYPES(KVR_OVERRIDE_TYPED)
#undef KVR_OVERRIDE_TYPED

    long long BytesLeft() override;

    // The file's length; the position does not change. -1 when closed.
    int GetSize();
    // Moves to the end; the count becomes the length, which is returned.
    int SeekEnd();
    // Moves to offset from the beginning; the count becomes the new position.
    int Seek(int offset);

    bool IsOpen() const { return handle_ >= 0; }
    int GetCount() const { return count_; }
    const CString& GetPath() const { return path_; }

private:
    int OpenWith(kvr::Module module, const char* name, const char* dir, int mode);
    int Transfer(bool write, void* data, int bytes);
    template <class T> bool WriteItems(const T* items, int n);
    template <class T> bool ReadItems(T* items, int n);

    int handle_ = -1;
    int count_ = 0;
    CString path_;
};

// Reads a large file block by block for byte-wise scanning.
class FileBufferkvr {
public:
    FileBufferkvr() = default;
    FileBufferkvr(const FileBufferkvr&) = delete;
    FileBufferkvr& operator=(const FileBufferkvr&) = delete;
    ~FileBufferkvr();

    // Records the open file and its size and allocates the block; true when it exists.
    bool Attach(ChFile* file, int blockSize);
    // Loads the block that holds offset; the byte's address, null for an offset outside
    // the file or a failed read.
    const char* GetAt(int offset);
    // The byte's address, reading only when it lies outside the block held.
    const char* At(int offset)
    {
        if (offset >= blockOffset_ && offset < blockOffset_ + blockSize_ && offset < fileSize_)
            return block_ + (offset - blockOffset_);
        return GetAt(offset);
    }
    int GetFileSize() const { return fileSize_; }
    int GetBlockOffset() const { return blockOffset_; }

private:
    int fileSize_ = 0;
    char* block_ = nullptr;
    int blockSize_ = 0;
    int blockOffset_ = 0;
    ChFile* file_ = nullptr;
};

// The file pickers (defined with the windows): filter "description|pattern|" pairs, to
// which the all-files entry is added; the start folder is dir, else the kernel's module
// folder. The chosen path, or "" when cancelled.
CString OpenFileDialog(CWin* parent, const char* filter, const char* title, const char* dir);
CString SaveFileDialog(CWin* parent, const char* filter, const char* title, const char* dir);

// The directory of the kernel's module, with its trailing "/"; "" when unknown.
CString GetModuleDir();
// The text up to and including the last "/"; "" without one.
CString ExtractFileDir(const CString& path);
// The name after the last "/" without its extension (a leading dot is not one).
CString ExtractFileTitle(const CString& path);
// The file name's extension: the text after the last dot of the name (not a leading dot,
// never a dot of a folder); "" without one.
CString ExtractFileExt(const CString& path);
// The path without its extension, then "." and ext when ext is not empty.
CString ChangeFileExt(const CString& path, CString ext);
