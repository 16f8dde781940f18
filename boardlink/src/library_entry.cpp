// The shared library's own translation unit. Its start-up does nothing beyond
// what the runtime does: every export is complete in itself and comes from
// the core linked in whole.
