# shots.py - screenshots written behind the steps: a step grabs the screen at once (what it
# shows then is what is kept), and a thread of its own writes the PNG while the step goes on.
import queue
import threading


class ShotWriter:
    def __init__(self):
        self._queue = queue.Queue()
        self._thread = threading.Thread(target=self._write, daemon=True)
        self._thread.start()

    def put(self, image, path):
        self._queue.put((image, path))

    def _write(self):
        while True:
            item = self._queue.get()
            if item is None:
                return
            image, path = item
            try:
                # The fastest zlib level: a shot is looked at, not archived.
                image.save(path, compress_level=1)
            except Exception as e:  # a screenshot that fails must not hide a step's result
                print(f"      (no screenshot {path}: {e})", flush=True)

    def close(self):
        """Returns once every shot put has been written."""
        self._queue.put(None)
        self._thread.join()
