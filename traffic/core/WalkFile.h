#pragma once
// The walk test's file: every row is kept until it is on disk. A file that cannot be
// written (a full disk, a stick pulled out) is tried again with each new row, and the
// user may name another file; the rows go there in full.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace traffic {

class WalkFile {
 public:
  // Nothing is written before the first row or Flush: the header goes with it.
  explicit WalkFile(std::string path);

  // Keeps the row and writes every row not yet on disk.
  void Add(const std::string& row);
  // Writes what is not on disk yet; false (with Problem() saying why) when that fails.
  bool Flush();
  // Writes the whole walk into another file from now on.
  void MoveTo(std::string path);

  [[nodiscard]] const std::string& Path() const { return path_; }
  // Rows of receptions, the header not counted.
  [[nodiscard]] std::size_t Rows() const { return rows_.size() - 1; }
  // Rows not on disk yet.
  [[nodiscard]] std::size_t Unwritten() const { return rows_.size() - std::max<std::size_t>(written_, 1); }
  // Why the last write failed and what to do; "" once writing works.
  [[nodiscard]] const std::string& Problem() const { return problem_; }

 private:
  int Write(const char* mode, std::size_t from);

  std::string path_;
  std::vector<std::string> rows_;  // the header first
  std::size_t written_ = 0;
  // After a failure nobody knows how much reached the disk: the file is written anew.
  bool rewrite_ = true;
  std::string problem_;
};

}  // namespace traffic
