// Test helpers; filled in with the main window.
