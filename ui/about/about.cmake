# The About tab.
target_sources(ui PRIVATE
    about/AboutView.cpp
    about/AboutView.h
)
