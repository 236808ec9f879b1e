#pragma once

// Access rights bind no one as root, so a test of what an unreadable file or a read-only
// folder does would prove nothing there. Such a test starts with
//
//     if (rerunUnprivileged()) return;
//
// Run by an ordinary user, this returns false and the test goes on in place. Run as root,
// it runs the same test again in a new process of the test program as user and group 65534
// (nobody), made from the program already in memory, so the path of the program need not be
// reachable by that user; the test passes or fails as the child does, and it is skipped,
// with the reason, only when no such child can run here. The child makes its own fixtures
// under the temporary folder, which that user must be able to write.
bool rerunUnprivileged();

// The test runner's exit status: in such a child, it also says whether the one test asked
// for ran and passed (or was skipped, or was not found).
int unprivilegedExitStatus(int testsResult);
