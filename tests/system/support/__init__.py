"""Machinery shared by the system tests: processes, displays, buses, the program and its hive."""
