// "Updating counts": the sorted distinct words built into node classes,
// each list classified as soon as the words have passed it, which settles
// the groups of equal nodes (and so their heights) and their
// representatives. On several threads the words of each first byte are a
// part built apart, taken in turn by the threads, and the parts are adopted
// into the whole graph in byte order as they are done.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ConversionProgress.h"
#include "NodeClasses.h"
#include "SortedGraph.h"
#include "SortedWordSet.h"

namespace dictconv::builder {

// Builds words, or finishes built, the graph that the words were built into
// as they were read, into the classes of a graph of nodeCount nodes on up to
// threads threads, with one progress tick per node as the words (or the
// parts) make them. Frees the words as it goes.
TNodeClasses BuildClasses(TSortedWordSet words, std::unique_ptr<TSortedGraphBuilder> built, std::int64_t nodeCount,
                          unsigned threads, TConversionProgress& progress, const std::string& dictionaryName);

}  // namespace dictconv::builder
