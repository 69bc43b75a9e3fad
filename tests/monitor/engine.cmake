# engine tests
add_unit_test(test_VirtualScheduler SOURCES test_VirtualScheduler.cpp LIBS monitor)
add_unit_test(test_QtScheduler SOURCES test_QtScheduler.cpp LIBS monitor)
add_unit_test(test_AppPicker SOURCES test_AppPicker.cpp LIBS monitor)
add_unit_test(test_Preferences SOURCES test_Preferences.cpp LIBS monitor Qt6::Test)
add_unit_test(test_RizuLogStore SOURCES test_RizuLogStore.cpp LIBS monitor Qt6::Test)
add_unit_test(test_AppMonitor SOURCES test_AppMonitor.cpp LIBS monitor Qt6::Test)
add_unit_test(test_RunningApps SOURCES test_RunningApps.cpp LIBS monitor Qt6::Test)
add_unit_test(test_EngineSoak SOURCES test_EngineSoak.cpp LIBS monitor)
