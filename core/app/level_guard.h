#pragma once

namespace quelmar {

// Raises a nesting counter for the life of a call and lowers it again, also when a step
// below fails, so that the counter is back at its old value after every call.
class LevelGuard {
public:
    explicit LevelGuard(int& level) : level_(level) { ++level_; }
    ~LevelGuard() { --level_; }
    LevelGuard(const LevelGuard&) = delete;
    LevelGuard& operator=(const LevelGuard&) = delete;
    int value() const { return level_; }

private:
    int& level_;
};

} // namespace quelmar
