#pragma once
// The file-system calls that make a save durable, as the code under test made them. The test
// binary is linked with --wrap for fsync and rename, so every call from our objects passes
// through here (and then on to the real call).
#include <string>
#include <vector>

namespace platformtest {

// "fsync PATH" (the path the descriptor names) and "rename FROM -> TO", in call order.
std::vector<std::string>& SyscallLog();

}  // namespace platformtest
