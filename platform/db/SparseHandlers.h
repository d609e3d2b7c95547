// SparseHandlers.h - the handlers set on an object's events when most objects set none or a
// few of many: each handler set takes a node of its own, nothing else takes room.
#pragma once

#include <forward_list>
#include <utility>

// Handlers of one type by event number. A node, once made, stays until the store goes and never
// moves: a handler running keeps its place whatever the handlers it sets or clears.
template <class Handler>
class TSparseHandlers {
public:
  // The handler of event Kind, or an empty one.
  const Handler& Get(int Kind) const {
    for (const auto& Node : FNodes)
      if (Node.first == Kind) return Node.second;
    static const Handler None;
    return None;
  }
  // Sets the handler of event Kind; clearing one never set makes nothing.
  void Set(int Kind, Handler Value) {
    for (auto& Node : FNodes)
      if (Node.first == Kind) {
        Node.second = std::move(Value);
        return;
      }
    if (Value) FNodes.emplace_front(Kind, std::move(Value));
  }
  // Sets the handler of event Kind and gives back the one it replaces.
  Handler Exchange(int Kind, Handler Value) {
    Handler Old = Get(Kind);
    Set(Kind, std::move(Value));
    return Old;
  }

private:
  std::forward_list<std::pair<int, Handler>> FNodes;
};
