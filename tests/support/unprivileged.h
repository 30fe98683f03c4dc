// Checks of missing rights. Root passes every permission check, and CI runs as
// root, so such a check runs in a forked child that first drops to the
// unprivileged user "nobody" (when this process runs as root; otherwise it
// keeps this user, who has no extra rights anyway). It never skips.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/types.h>

namespace lmtest {

constexpr uid_t kUnprivilegedId = 65534; // nobody / nogroup

// Runs check in the child and passes when it returns true. What the check
// writes into why is reported on failure; a child that cannot drop its rights
// or ends otherwise fails too.
testing::AssertionResult RunUnprivileged(const std::function<bool(std::string& why)>& check);

// Gives a file or folder, with everything inside, to the user the child runs
// as, so that the child may reach what the test prepared; nothing when this
// process is not root.
void GiveToUnprivileged(const std::string& path);

} // namespace lmtest
