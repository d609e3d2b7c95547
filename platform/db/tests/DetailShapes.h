// DetailShapes.h - shapes of master-detail graphs for the tests that grow them: dataset K > 0
// is a detail of dataset Master(K) < K, and dataset 0 is the root.
#pragma once

#include <vector>

struct TDetailShape {
  const char* Name;
  int (*Master)(int K);
};

inline const TDetailShape DetailShapes[] = {
    {"chain", [](int K) { return K - 1; }},
    {"binary tree", [](int K) { return (K - 1) / 2; }},
    // A spine of the even datasets, each with one odd leaf beside the next spine dataset.
    {"comb", [](int K) { return K % 2 ? K - 1 : K - 2; }},
};

// The order in which the details follow a move of the root when each was linked to its master
// from the last dataset to the first: depth first, as nested calls would, and a master's
// details in the order they were linked.
inline std::vector<int> FollowOrder(const TDetailShape& Shape, int Count) {
  std::vector<std::vector<int>> Details(static_cast<std::size_t>(Count));
  for (int K = Count - 1; K >= 1; --K) Details[static_cast<std::size_t>(Shape.Master(K))].push_back(K);
  std::vector<int> Order;
  std::vector<int> Next{0};
  while (!Next.empty()) {
    const int K = Next.back();
    Next.pop_back();
    if (K != 0) Order.push_back(K);
    const std::vector<int>& Own = Details[static_cast<std::size_t>(K)];
    Next.insert(Next.end(), Own.rbegin(), Own.rend());
  }
  return Order;
}
