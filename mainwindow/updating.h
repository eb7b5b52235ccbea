#pragma once
// Holds the main window's updating flag for the length of one reply handler: the flag is set on
// entry and is False again on every way out, an error included, so no later change is taken for
// one made from a reply.
namespace korvane {

class UpdatingScope {
public:
    explicit UpdatingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~UpdatingScope() { flag_ = false; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    bool& flag_;
};

}  // namespace korvane
