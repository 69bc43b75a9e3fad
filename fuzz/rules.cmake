# Fuzz targets of the rule decoders.
