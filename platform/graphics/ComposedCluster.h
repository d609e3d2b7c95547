// ComposedCluster.h - a cluster's characters as the one precomposed character they compose to.
#pragma once

#include <string>
#include <string_view>

// Text as the single character it composes to canonically (a letter and its accent: "e" with
// a combining acute is "é"), else Text as it is. Text that composes only partly, or whose
// marks canonical ordering would reorder, keeps its own characters in its own order.
std::u16string ComposedCluster(std::u16string_view Text);
