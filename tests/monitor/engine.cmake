# engine tests
add_unit_test(test_VirtualScheduler SOURCES test_VirtualScheduler.cpp LIBS monitor)
add_unit_test(test_QtScheduler SOURCES test_QtScheduler.cpp LIBS monitor)
