# The General tab.
target_sources(ui PRIVATE
    general/GeneralView.cpp
    general/GeneralView.h
)
