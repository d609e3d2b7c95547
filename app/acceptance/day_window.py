# day_window.py - steps of the day about the windows themselves: the main window laid out the same
# at start, after resizes and with its size restored; an order's 255-character remark in the
# order sheet's one-line header box; the preview's full screen and its way out; the save dialog
# that lists /proc. Each is placed among the day's steps (see the end of the file).
from day import STEPS, check, step
from day_steps import BOX, close_preview, export_dialogs, new_window, open_preview, select_order, window_ids
from program import MAIN_TITLE, settle
from xsession import eventually, read_until, wait_until

BANNER = "SAMAIN.ImageTop"
PAGES = "SAMAIN.PageControl1"
# The remark: 51 words "з001" to "з051", 254 characters, as long as the field takes.
REMARK_WORDS = [f"з{i:03d}" for i in range(1, 52)]
REMARK = " ".join(REMARK_WORDS)
REMARK_ORDER = 2


def layout_of(day):
    """Where the main window's controls stand, relative to its client area, and its banner's
    pixels."""
    m = day.map()
    fx, fy, _, _ = m.forms["SAMAIN"][2]
    rects = {n: (c[3][0] - fx, c[3][1] - fy, c[3][2], c[3][3])
             for n, c in m.controls.items() if n.startswith("SAMAIN.") and c[1]}
    return m, rects


def check_strip_and_pages(day, m, what):
    """The banner at the client area's top, the pages right under it down to the bottom."""
    cx, cy, cw, ch = m.forms["SAMAIN"][2]
    bx, by, bw, bh = m.clips[BANNER]
    px, py, pw, ph = m.clips[PAGES]
    check((bx, by, bh) == (cx, cy, 64) and bw > 0, f"{what}: the 64-pixel picture strip is not at the "
          f"window's top (strip {m.clips[BANNER]}, client {m.forms['SAMAIN'][2]})")
    check(py == by + bh, f"{what}: the pages start at {py}, not under the strip at {by + bh}")


def resize_to(day, win, width, height):
    was = day.map().forms["SAMAIN"][2][2:]
    day.x.xdotool("windowsize", win.id, width, height)
    wait_until(f"the main window at {width}x{height}",
               lambda: day.x.window(MAIN_TITLE).rect[2:] == (width, height))
    # The program lays the window out once it hears of the new size (its client area is the
    # window's less the scroll bars a small window gets).
    day.wait(f"the program to hear of {width}x{height}", lambda m: m.forms["SAMAIN"][2][2:] != was)
    settle(day.x)


@step("the start layout kept through resizes")
def start_layout(day):
    win = day.x.window(MAIN_TITLE)
    start_map, start = layout_of(day)
    check_strip_and_pages(day, start_map, "at start")
    _, _, w, h = win.rect
    check(start_map.clips[PAGES][1] + start_map.clips[PAGES][3] == win.rect[1] + h,
          "at start the pages do not reach the window's bottom")
    banner = day.x.grab(start_map.clips[BANNER])
    def laid_out(what, width, height):
        m, now = layout_of(day)
        check_strip_and_pages(day, m, f"{what} ({width}x{height})")
        if what == "restored":
            # Every control where it stood at start.
            moved = sorted(n for n in set(start) | set(now) if start.get(n) != now.get(n))
            check(not moved, f"with its size restored the window differs from the start in {moved[:6]}: "
                  f"{[(start.get(n), now.get(n)) for n in moved[:3]]}")
        return m

    for width, height, what in ((900, 600, "smaller"), (w + 40, h + 60, "larger"), (w, h, "restored")):
        resize_to(day, win, width, height)
        m = eventually(lambda: laid_out(what, width, height))
        day.shot(f"main-{what}")
    # Restored: the strip as it was drawn at start.
    drawn = read_until(lambda: day.x.grab(m.clips[BANNER]).tobytes(), lambda b: b == banner.tobytes())
    check(drawn == banner.tobytes(),
          "with its size restored the picture strip looks other than at start")


@step("a 255-character remark in the order sheet's one-line box")
def long_remark(day):
    select_order(day, REMARK_ORDER)
    day.click("SAMAIN.DBEditZkOrdComment")
    day.wait("the remark focused", lambda m: m.focus == "SAMAIN.DBEditZkOrdComment")
    day.x.key("ctrl+a", "BackSpace")
    day.x.type(REMARK)
    day.x.key("Return")
    settle(day.x)
    day.expect_db("the remark stored whole", f"SELECT COMMENT FROM DR_ORD WHERE NUM={REMARK_ORDER}",
                  [(REMARK,)])
    win, form = open_preview(day, lambda: day.click("SAMAIN.ToolButtonOrdPreview"), "order-remark")
    close_preview(day, win, form)
    export_dialogs(day, lambda: day.click("SAMAIN.ToolButtonOrdExport"), "order-remark-pdf")
    text = day.pdf_text(day.report_file(f"№ {REMARK_ORDER} от "))
    shown = 0
    while shown < len(REMARK_WORDS) and REMARK_WORDS[shown] in text:
        shown += 1
    cut = [w for w in REMARK_WORDS[shown:] if w in text]
    check(10 <= shown < len(REMARK_WORDS) and not cut,
          f"the sheet shows the remark's words 1 to {shown} and then {cut[:5]}: not one whole line")
    check(f"Заказ № {REMARK_ORDER} от" in text, "the order sheet lost its title")


@step("the preview's full screen and Escape out of it")
def full_screen(day):
    select_order(day, REMARK_ORDER)
    win, form = open_preview(day, lambda: day.click("SAMAIN.ToolButtonOrdPreview"), "order-full-screen")
    def shown():   # made anew with each border: found by its title, framed or bare
        return day.x.window(win.title)

    before = shown().frame
    full = day.map().button(form, "F")   # "Во весь экран"
    check(full, "the preview shows no button \"Во весь экран\"")
    day.click(full)
    wait_until("the preview over the whole screen",
               lambda: (w := shown()) and w.rect == (0, 0, day.x.width, day.x.height), 10)
    whole = (0, 0, day.x.width, day.x.height)
    m = read_until(day.map, lambda m: m.forms[form][2] == whole and not m.button(form, "F"))
    settle(day.x)
    day.shot("preview-full-screen")
    check(m.forms[form][2] == whole,
          f"the full-screen preview's client is {m.forms[form][2]}, not the whole screen")
    check(not m.button(form, "F"), "the tool bar still shows in full screen")
    day.x.key("Escape")
    framed = wait_until("the preview back in a frame",
                        lambda: (w := shown()) and w.frame != w.rect and w, 10)
    x, y, w, h = framed.frame
    check(x >= 0 and y >= 0 and x + w <= day.x.width and y + h <= day.x.height,
          f"the preview left full screen off the screen: frame {framed.frame}")
    day.wait("the tool bar back", lambda m: m.button(form, "F"))
    settle(day.x)
    day.shot("preview-full-screen-left")
    close_preview(day, wait_until("the preview", shown, 10), form)


@step("the save dialog lists the proc folder without a freeze")
def save_dialog_proc(day):
    select_order(day, REMARK_ORDER)
    before = window_ids(day)
    day.click("SAMAIN.ToolButtonOrdExport")
    options = new_window(day, before, "TvqrPDFExportDialog", "the PDF options")
    settle(day.x, options.rect)
    day.x.wait_focus(options, "the PDF options")
    day.x.key("Return")
    save = new_window(day, before | {options.id}, BOX, "the save dialog")
    settle(day.x, save.rect)
    day.x.wait_focus(save, "the save dialog")
    # The name typed over: a path in /proc, whose folder the completion lists.
    day.x.key("ctrl+a")
    day.x.type("/proc/km")
    settle(day.x, save.rect)
    day.shot("save-proc")
    # The program answers: its loop runs on (the control map is written again) and the
    # dialog goes on Escape.
    day.map()
    for _ in range(3):
        day.x.key("Escape")
        settle(day.x)
        if not ({options.id, save.id} & window_ids(day)):
            break
    wait_until("the dialogs to close", lambda: not ({options.id, save.id} & window_ids(day)), 10)
    day.map()


def place(name, after):
    STEPS.insert(next(i for i, s in enumerate(STEPS) if s.name == after) + 1,
                 STEPS.pop(next(i for i, s in enumerate(STEPS) if s.name == name)))


place("the start layout kept through resizes", "start")
place("a 255-character remark in the order sheet's one-line box", "typing the order's date")
place("the preview's full screen and Escape out of it", "a 255-character remark in the order sheet's one-line box")
place("the save dialog lists the proc folder without a freeze", "the preview's full screen and Escape out of it")
