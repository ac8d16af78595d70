/*
 * Reads and writes records of FRecordSize bytes through a host file descriptor, failing with
 * EInOutError and the runtime's codes. Assign stores the name, then Reset opens the file for
 * reading or Rewrite creates or empties it. Read, Write, Flush and Close each need an open file,
 * else they raise ioFileNotOpen. ReadRecordFile and WriteRecordFile run that whole sequence for
 * one record.
 */
#include "platform/rtl/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

TRecordFile::~TRecordFile() {
  // The destructor closes quietly and ignores any error, unlike Close.
  if (FHandle >= 0) ::close(FHandle);
}

void TRecordFile::Assign(const std::string& FileName) { FFileName = FileName; }

void TRecordFile::Reset() {
  if (FHandle >= 0) Close();
  const std::string host = HostFileName(FFileName);
  int h = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (h < 0) throw EInOutError(IoErrorOfFile(errno, host));
  struct stat st {};
  // A failed fstat is also reported as access denied.
  if (::fstat(h, &st) != 0 || S_ISDIR(st.st_mode)) {
    // A folder opens on the host but is no file to read records from.
    ::close(h);
    throw EInOutError(ioAccessDenied);
  }
  FHandle = h;
}

void TRecordFile::Rewrite() {
  if (FHandle >= 0) Close();
  const std::string host = HostFileName(FFileName);
  int h = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (h < 0) throw EInOutError(IoErrorOfFile(errno, host));
  FHandle = h;
}

void TRecordFile::Read(std::uint8_t* Record) {
  if (FHandle < 0) throw EInOutError(ioFileNotOpen);
  std::size_t done = 0;
  while (done < FRecordSize) {
    ssize_t n = ::read(FHandle, Record + done, FRecordSize - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(IoErrorFromErrno(errno));
    }
    // End of file before the record is complete raises 100, and the bytes already read stay in
    // Record. For example, a 10-byte record from a 6-byte file reads 6 bytes, then 0.
    if (n == 0) throw EInOutError(ioReadBeyondEnd);
    done += static_cast<std::size_t>(n);
  }
}

void TRecordFile::Write(const std::uint8_t* Record) {
  if (FHandle < 0) throw EInOutError(ioFileNotOpen);
  std::size_t done = 0;
  while (done < FRecordSize) {
    ssize_t n = ::write(FHandle, Record + done, FRecordSize - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(IoErrorFromErrno(errno));
    }
    if (n == 0) throw EInOutError(ioDiskFull);
    done += static_cast<std::size_t>(n);
  }
}

void TRecordFile::Flush() {
  if (FHandle < 0) throw EInOutError(ioFileNotOpen);
  while (::fsync(FHandle) != 0) {
    if (errno == EINTR) continue;
    throw EInOutError(IoErrorFromErrno(errno));
  }
}

void TRecordFile::Close() {
  if (FHandle < 0) throw EInOutError(ioFileNotOpen);
  int h = FHandle;
  // The handle is cleared before the close, so a close that fails is neither retried nor repeated
  // by the destructor.
  FHandle = -1;
  if (::close(h) != 0) throw EInOutError(IoErrorFromErrno(errno));
}

void ReadRecordFile(const std::string& FileName, std::uint8_t* Record, std::size_t RecordSize) {
  TRecordFile f(RecordSize);
  f.Assign(FileName);
  f.Reset();
  f.Read(Record);
  f.Close();
}

void WriteRecordFile(const std::string& FileName, const std::uint8_t* Record, std::size_t RecordSize) {
  TRecordFile f(RecordSize);
  f.Assign(FileName);
  f.Rewrite();
  f.Write(Record);
  f.Close();
}
