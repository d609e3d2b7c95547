// DepthZk.h - a nesting depth raised for as long as an object lives.
#pragma once

class TDepthZk {
public:
  explicit TDepthZk(int& Depth) : FDepth(Depth) { ++FDepth; }
  ~TDepthZk() { --FDepth; }
  TDepthZk(const TDepthZk&) = delete;
  TDepthZk& operator=(const TDepthZk&) = delete;

private:
  int& FDepth;
};
