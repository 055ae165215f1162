# A Python caller. With a wheel installed: python3 example.py
from redivu_syst_kv import Driver

driver = Driver()  # the library the wheel carries, else the one the system's loader finds
print("title:", driver.title)
for k, name in driver.channels("binary-in"):
    print(f"binary input {k} ({name}): {driver.read('binary-in', k)}")
print("analog input 4:", driver.read("analog-in", 4))
print("binary output 1 <- 7:", driver.write("binary-out", 1, 7))
