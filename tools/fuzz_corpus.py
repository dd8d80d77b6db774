"""What the fuzz corpus tools share: writing their files into a folder."""
import os


def write_files(folder, files):
    """files: name to bytes; the folder is made when it is missing."""
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
