// Stands in for the sources of a library folder that holds none yet.
