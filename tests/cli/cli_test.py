"""Tests of the winbriv command on real files: packed files the library wrote in every mode (with nested
chunks), PCX and PNG files from Pillow and ImageMagick, and damaged copies of each. Checks exit statuses,
messages, outputs, and that a failure leaves no file behind (beside the target or in $TMPDIR).

Run by CTest, one class at a time: python3 cli_test.py CLASS, with WINBRIV (the command), MAKE_FIXTURES
and MAKE_PNG (tests/cli/make_fixtures.c and make_png.c built) and FUZZ_CORPUS (fuzz/corpus) in the
environment."""
import io
import json
import os
import pty
import random
import resource
import shutil
import signal
import stat
import struct
import subprocess
import sys
import time
import unittest

from PIL import Image

WINBRIV = os.environ['WINBRIV']
CONVERT = '/usr/bin/convert'
# In the sanitizer build a finding aborts, so it shows as a signal, never as exit status 1.
SANITIZERS = {'ASAN_OPTIONS': 'abort_on_error=1:detect_leaks=1', 'UBSAN_OPTIONS': 'halt_on_error=1:abort_on_error=1'}


class Case(unittest.TestCase):
    """A scratch directory per test (in the working directory), a private $TMPDIR inside it, and the
    command run with both."""

    def setUp(self):
        self.dir = os.path.abspath(os.path.join('scratch', self.id().split('.', 1)[1]))
        shutil.rmtree(self.dir, ignore_errors=True)
        self.tmp = os.path.join(self.dir, 'tmp')
        os.makedirs(self.tmp)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_cli(self, *args, env=None, stdin=None):
        environment = dict(os.environ, TMPDIR=self.tmp, **SANITIZERS)
        environment.update(env or {})
        done = subprocess.run([WINBRIV, *args], cwd=self.dir, capture_output=True, env=environment,
                              stdin=stdin, timeout=120)
        self.assertGreaterEqual(done.returncode, 0, 'winbriv %s died by a signal: %s' % (args, done.stderr))
        return done.returncode, done.stdout, done.stderr.decode()

    def expect(self, status, *args, message=None):
        """Runs the command, checks its status and, for a failure, its one-line message (containing
        `message`); returns standard output. Success is silent on a non-terminal."""
        rc, out, err = self.run_cli(*args)
        self.assertEqual(rc, status, 'winbriv %s: %s' % (' '.join(args), err))
        if status == 0:
            self.assertEqual(err, '', 'winbriv %s wrote to stderr' % ' '.join(args))
        if message is not None:
            self.assertIn(message, err)
            self.assertTrue(err.startswith('winbriv'), err)
        self.assert_nothing_left()
        return out

    def assert_nothing_left(self):
        """No temporary file beside the outputs or in $TMPDIR."""
        self.assertEqual(os.listdir(self.tmp), [])
        self.assertEqual([f for f in os.listdir(self.dir) if f.startswith('.')], [])

    def write(self, name, data):
        with open(self.path(name), 'wb') as f:
            f.write(data)
        return name

    def read(self, name):
        with open(self.path(name), 'rb') as f:
            return f.read()


class FixtureCase(Case):
    """Packed files made by the library (tests/cli/make_fixtures.c) in the scratch directory."""

    def setUp(self):
        super().setUp()
        subprocess.run([os.environ['MAKE_FIXTURES'], self.dir], check=True, env=dict(os.environ, **SANITIZERS))
        self.data = self.read('data.bin')


class UsageTest(Case):
    def test_wrong_command_lines_exit_2(self):
        for args in [(), ('frobnicate',), ('pack',), ('pack', '--bogus', 'x'), ('pack', '-o'),
                     ('pack', '-o', 'out', 'a', 'b'), ('chunks', '--depth', '0', 'x'),
                     ('chunks', '--offset', '-1', 'x'), ('chunks', '--extract', '1..2', 'x'),
                     ('png2pcx', '--keep-index0', 'purple', 'x.png'), ('unpack', 'no-suffix'),
                     ('help', 'frobnicate'), ('info',)]:
            with self.subTest(args=args):
                self.expect(2, *args)

    def test_help_and_version(self):
        overview = self.expect(0, 'help').decode()
        for command in ['info', 'pack', 'unpack', 'cat', 'chunks', 'pcx2png', 'png2pcx', 'view']:
            self.assertIn(command, overview)
            self.assertIn('usage: winbriv ' + command, self.expect(0, 'help', command).decode())
        self.assertIn('--keep-index0', self.expect(0, 'png2pcx', '--help').decode())
        self.assertRegex(self.expect(0, '--version').decode(), r'^winbriv \d+\.\d+\.\d+\n$')

    def test_missing_and_unreadable_inputs_name_the_file(self):
        os.mkdir(self.path('folder.kvt'))
        for command in ['info', 'pack', 'unpack', 'cat', 'chunks', 'pcx2png', 'png2pcx', 'view']:
            with self.subTest(command=command):
                self.expect(1, command, 'missing.kvt', message='missing.kvt: No such file or directory')
                self.expect(1, command, 'folder.kvt', message='folder.kvt: is a directory')
        self.write('a*b', b'x')
        self.expect(1, 'pack', 'a*b', message='a*b: names with * or ?')


def compressed_chunk(data):
    """A compressed chunk of `data` in literals only: a flag byte of 1 bits before each 8 bytes."""
    body = bytearray()
    for at in range(0, len(data), 8):
        group = data[at:at + 8]
        body += bytes([(1 << len(group)) - 1]) + group
    return struct.pack('>ii', len(body), -len(data)) + bytes(body)


def as_nobody():
    """The command line prefix that runs a program as an unprivileged user, for root, where file
    permissions do not stop reads; [] for another user; None when root cannot run the command so."""
    if os.geteuid() != 0:
        return []
    prefix = ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups', '--']
    try:
        done = subprocess.run(prefix + [WINBRIV, '--version'], capture_output=True, timeout=60)
    except OSError:
        return None
    return prefix if done.returncode == 0 else None


class FailureTest(FixtureCase):
    """Every subcommand against an unreadable input (run as an unprivileged user when the tests run as
    root, where permissions do not stop reads), a full disk (a tmpfs of one page), an output past the
    file-size limit (RLIMIT_FSIZE, as ulimit -f sets it), a dangling symbolic link as the output and an
    output in a missing folder: exit status 1, one line with the system's reason, no file left behind."""

    # A file for each kind of input, large enough that each output passes a limit of 4 KiB.
    LIMIT = 4096
    COMMANDS = {
        'pack': ['pack', '-o', 'OUT', 'data.bin'],
        'pack -s': ['pack', '-s', '-o', 'OUT', 'data.bin'],
        'unpack': ['unpack', '-o', 'OUT', 'plain.kvt'],
        'chunks --extract': ['chunks', '--extract', '1', '-o', 'OUT', 'stored-chunk.dat'],
        'pcx2png': ['pcx2png', '-o', 'OUT', 'noise.pcx'],
        'png2pcx': ['png2pcx', '-o', 'OUT', 'noise.png'],
    }
    READERS = {
        'cat': ['cat', 'plain.kvt'],
        'info': ['info', 'plain.kvt'],
        'chunks': ['chunks', 'nested.kvt'],
        'view': ['view', 'noise.pcx'],
    }

    def setUp(self):
        super().setUp()
        palette_image(200, 120, 3).save(self.path('noise.pcx'))
        palette_image(200, 120, 4).convert('RGB').save(self.path('noise.png'))
        data = self.read('data.bin')
        self.write('stored-chunk.dat', struct.pack('>ii', len(data), len(data)) + data)

    def run_limited(self, args, limit=None, prefix=()):
        def set_limit():
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        done = subprocess.run([*prefix, WINBRIV, *args], cwd=self.dir, capture_output=True, timeout=120,
                              env=dict(os.environ, TMPDIR=self.tmp, **SANITIZERS), preexec_fn=set_limit)
        return done.returncode, done.stderr.decode()

    def check_failure(self, args, reason, **kwargs):
        rc, err = self.run_limited(args, **kwargs)
        self.assertEqual(rc, 1, '%s: %s' % (args, err))
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertTrue(err.startswith('winbriv: '), err)
        self.assertIn(reason, err)
        self.assertNotIn('Bad address', err)
        self.assertFalse(os.path.lexists(self.path('out')) and not os.path.islink(self.path('out')))
        self.assert_nothing_left()

    def test_an_unreadable_input_says_permission_denied(self):
        prefix = as_nobody()
        if prefix is None:
            self.skipTest('no unprivileged user can run the command here')
        os.chmod(self.dir, 0o777)
        os.chmod(self.tmp, 0o777)
        for name, args in {**self.COMMANDS, **self.READERS}.items():
            with self.subTest(command=name):
                source = args[-1]
                os.chmod(self.path(source), 0)
                try:
                    self.check_failure([a.replace('OUT', 'out') for a in args], source + ': Permission denied',
                                       prefix=prefix)
                finally:
                    os.chmod(self.path(source), 0o644)

    def test_an_output_past_the_size_limit_says_file_too_large(self):
        for name, args in self.COMMANDS.items():
            with self.subTest(command=name):
                self.check_failure([a.replace('OUT', 'out') for a in args], 'out: cannot write: File too large',
                                   limit=self.LIMIT)

    def test_a_full_disk_says_no_space_left(self):
        # A file system of one page, mounted in a mount namespace of the command's own (root only).
        probe = subprocess.run(['unshare', '-m', 'sh', '-c', 'mount -t tmpfs -o size=4k tmpfs "$1"', 'sh', self.tmp],
                               capture_output=True)
        if os.geteuid() != 0 or probe.returncode != 0:
            self.skipTest('no tmpfs can be mounted here')
        os.mkdir(self.path('full'))
        for name, args in self.COMMANDS.items():
            with self.subTest(command=name):
                script = ('mount -t tmpfs -o size=4k tmpfs full && cd "$1" && shift && "$@"; status=$?; '
                          'ls -A "$OLDPWD/full"; exit $status')
                args = [a.replace('OUT', os.path.join(self.dir, 'full', 'out')) for a in args]
                done = subprocess.run(['unshare', '-m', 'sh', '-c', script, 'sh', self.dir, WINBRIV, *args],
                                      cwd=self.dir, capture_output=True, timeout=120,
                                      env=dict(os.environ, TMPDIR=self.tmp, **SANITIZERS))
                err = done.stderr.decode()
                self.assertEqual(done.returncode, 1, err)
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn('out: cannot write: No space left on device', err)
                self.assertEqual(done.stdout, b'', 'left on the full disk')
                self.assert_nothing_left()

    def test_a_dangling_link_as_the_output_is_named_as_one(self):
        os.symlink('nowhere', self.path('out'))
        for name, args in self.COMMANDS.items():
            with self.subTest(command=name):
                self.check_failure([a.replace('OUT', 'out') for a in args], 'symbolic link to a missing file')
                self.assertEqual(os.readlink(self.path('out')), 'nowhere')
        # Forced, the link itself is replaced by the output.
        rc, err = self.run_limited(['pack', '-f', '-o', 'out', 'data.bin'])
        self.assertEqual((rc, err), (0, ''))
        self.assertFalse(os.path.islink(self.path('out')))
        self.assertFalse(os.path.exists(self.path('nowhere')))

    def test_an_output_in_a_missing_folder_names_the_folder(self):
        for name, args in self.COMMANDS.items():
            with self.subTest(command=name):
                self.check_failure([a.replace('OUT', 'nosuch/out') for a in args],
                                   'nosuch: cannot create a file here: No such file or directory')

    def test_the_file_size_limit_leaves_no_temporary_file(self):
        # As the shell's ulimit -f sets it: the command is not ended by SIGXFSZ.
        rc, err = self.run_limited(['unpack', '-o', 'out', 'plain.kvt'], limit=self.LIMIT)
        self.assertEqual(rc, 1, err)
        self.assert_nothing_left()

    def test_a_closed_pipe_leaves_no_scratch_file(self):
        # A compressed chunk of 256 KiB of data and 2000 small ones: both the chunk's data and the listing
        # are more than a pipe holds, so both are still being written when the pipe is closed.
        self.write('many.dat', compressed_chunk(bytes(range(256)) * 1024) + compressed_chunk(b'x' * 64) * 2000)
        for args in [['chunks', 'many.dat'], ['chunks', '--extract', '1', 'many.dat']]:
            with self.subTest(args=args):
                work = subprocess.Popen([WINBRIV, *args], cwd=self.dir, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=dict(os.environ, TMPDIR=self.tmp, **SANITIZERS))
                work.stdout.read(10)
                work.stdout.close()
                self.assertEqual(work.wait(timeout=120), -signal.SIGPIPE, work.stderr.read())
                work.stderr.close()
                self.assert_nothing_left()
        # From standard input to standard output: its copy, the scratch file and the output's all go.
        with open(self.path('many.dat'), 'rb') as source:
            work = subprocess.Popen([WINBRIV, 'chunks', '--extract', '1', '-o', '-', '-'], cwd=self.dir,
                                    stdin=source, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    env=dict(os.environ, TMPDIR=self.tmp, **SANITIZERS))
            work.stdout.read(10)
            work.stdout.close()
            self.assertEqual(work.wait(timeout=120), -signal.SIGPIPE, work.stderr.read())
            work.stderr.close()
        self.assert_nothing_left()

    def test_help_for_a_missing_command_points_to_the_list(self):
        rc, out, err = self.run_cli('help', 'nosuch')
        self.assertEqual(rc, 2)
        self.assertNotIn('help help', err)
        self.assertIn("'winbriv help'", err)


class StreamTest(FixtureCase):
    def test_pack_and_unpack_give_the_library_files_and_the_data_back(self):
        # The library's own "wp" and "w!" files (plain.kvt, stored.kvt), byte for byte.
        for flags, made_by_library in [((), 'plain.kvt'), (('-s',), 'stored.kvt')]:
            with self.subTest(flags=flags):
                self.expect(0, 'pack', *flags, '-o', 'out.kvt', 'data.bin')
                self.assertEqual(self.read('out.kvt'), self.read(made_by_library))
                self.expect(0, 'unpack', '-o', 'back.bin', 'out.kvt')
                self.assertEqual(self.read('back.bin'), self.data)
                os.remove(self.path('out.kvt'))
                os.remove(self.path('back.bin'))

    def test_files_of_every_write_mode_read_back(self):
        cases = [('plain.kvt', 'packed', self.data),   # "wp"
                 ('stored.kvt', 'stored', self.data),  # "w!"
                 ('stored-too.kvt', 'stored', self.data),  # "wp!"
                 ('empty.kvt', 'packed', b''),
                 ('magic-data.kvt', 'packed', b'kvt.' + self.data)]  # "w!p", last: its data stays in out
        for name, kind, data in cases:
            with self.subTest(name=name):
                self.assertEqual(self.expect(0, 'cat', name), data)
                self.expect(0, 'unpack', '-f', '-o', 'out', name)
                self.assertEqual(self.read('out'), data)
                entry = json.loads(self.expect(0, 'info', '--json', name))[0]
                self.assertEqual((entry['kind'], entry['unpacked']), (kind, len(data)))
        # Data that begins with a magic looks packed: pack says so, and with -f makes the "w!p" file again.
        self.expect(1, 'pack', '-o', 'again.kvt', 'out', message="out: is already packed (kvt.)")
        self.expect(0, 'pack', '-f', '-o', 'again.kvt', 'out')
        self.assertEqual(self.read('again.kvt'), self.read('magic-data.kvt'))

    def test_default_names_and_several_files(self):
        self.write('nothing', b'')
        self.write('single', b'a')
        self.expect(0, 'pack', '-p', 'nothing', 'single', 'data.bin')
        self.assertEqual(self.read('nothing.kvt'), b'kvt!')
        self.assertEqual(self.read('single.kvt'), b'kvt!\x01a')
        for name in ['nothing', 'single', 'data.bin']:
            os.rename(self.path(name), self.path(name + '.orig'))
        self.expect(0, 'unpack', 'nothing.kvt', 'single.kvt', 'data.bin.kvt')
        for name in ['nothing', 'single', 'data.bin']:
            self.assertEqual(self.read(name), self.read(name + '.orig'))

    def test_outputs_keep_the_input_permissions(self):
        os.chmod(self.path('data.bin'), 0o640)
        self.expect(0, 'pack', 'data.bin')
        self.assertEqual(os.stat(self.path('data.bin.kvt')).st_mode & 0o777, 0o640)

    def test_progress_only_on_a_terminal(self):
        # Standard error a pipe is covered by expect() (success is silent); here it is a terminal.
        for args, line in [(('pack', '-f', '-o', 'out.kvt', 'data.bin'), 'data.bin: 0.0 of 0.0 MiB (100.0%), '),
                           (('unpack', '-f', '-o', 'out.bin', 'plain.kvt'), 'plain.kvt: 0.0 MiB, '),
                           (('pack', '-q', '-f', '-o', 'out.kvt', 'data.bin'), None),
                           (('unpack', '-q', '-f', '-o', 'out.bin', 'plain.kvt'), None)]:
            with self.subTest(args=args):
                master, terminal = pty.openpty()
                done = subprocess.run([WINBRIV, *args], cwd=self.dir, stdout=subprocess.DEVNULL, stderr=terminal,
                                      env=dict(os.environ, TMPDIR=self.tmp, **SANITIZERS), timeout=120)
                os.close(terminal)
                shown = b''
                while True:
                    try:
                        part = os.read(master, 4096)
                    except OSError:  # the terminal is closed and drained
                        break
                    if not part:
                        break
                    shown += part
                os.close(master)
                self.assertEqual(done.returncode, 0, shown)
                if line is None:
                    self.assertEqual(shown, b'')
                else:
                    self.assertTrue(shown.startswith(b'\r\x1b[K' + line.encode()), shown)
                    self.assertRegex(shown.decode(), r'[\d.]+ MiB/s\r\x1b\[K$')  # and the line is cleared
                self.assertEqual(self.read(args[-2]), self.read('plain.kvt' if args[0] == 'pack' else 'data.bin'))

    def test_an_interrupt_leaves_neither_output_nor_temporary_file(self):
        # 8 MiB of noise packs for long enough (half a second or more) to be interrupted in the middle.
        self.write('noise', random.Random(12).randbytes(8 << 20))
        work = subprocess.Popen([WINBRIV, 'pack', '-o', 'noise.kvt', 'noise'], cwd=self.dir, stderr=subprocess.PIPE,
                                env=dict(os.environ, TMPDIR=self.tmp, **SANITIZERS))
        while work.poll() is None and not [f for f in os.listdir(self.dir) if f.startswith('.noise.kvt.')]:
            time.sleep(0.005)
        work.send_signal(signal.SIGINT)
        self.assertEqual(work.wait(timeout=120), -signal.SIGINT, work.stderr.read())
        self.assertFalse(os.path.exists(self.path('noise.kvt')))
        self.assert_nothing_left()

    def test_pack_refuses_packed_input_unless_forced(self):
        for name, magic in [('plain.kvt', 'kvt!'), ('stored.kvt', 'kvt.')]:
            with self.subTest(name=name):
                self.expect(1, 'pack', '-o', 'again.kvt', name,
                            message="%s: is already packed (%s); use 'winbriv unpack'" % (name, magic))
                self.assertFalse(os.path.exists(self.path('again.kvt')))
        self.expect(0, 'pack', '-f', '-q', '-o', 'again.kvt', 'plain.kvt')
        self.assertEqual(self.expect(0, 'cat', 'again.kvt'), self.read('plain.kvt'))

    def test_data_that_packing_makes_larger_is_stored(self):
        noise = random.Random(5).randbytes(30000)
        self.write('noise', noise)
        rc, out, err = self.run_cli('pack', 'noise')
        self.assertEqual(rc, 0, err)
        self.assertEqual(self.read('noise.kvt'), b'kvt.' + noise)
        self.assertRegex(err, r'^winbriv: noise: packing would make it larger \(\d+ bytes, stored 30004\); '
                              r'written stored \(kvt\.\), -p packs it anyway\n$')
        # -q: the same file, nothing said; -p: packed all the same, larger; -s and -p together: wrong.
        self.expect(0, 'pack', '-q', '-f', 'noise')
        self.assertEqual(self.read('noise.kvt'), b'kvt.' + noise)
        self.expect(0, 'pack', '-p', '-f', 'noise')
        self.assertEqual(self.read('noise.kvt')[:4], b'kvt!')
        self.assertGreater(len(self.read('noise.kvt')), 30004)
        self.assertEqual(self.expect(0, 'cat', 'noise.kvt'), noise)
        self.expect(2, 'pack', '-s', '-p', '-f', 'noise')
        # Data that packs smaller is packed, without a word.
        self.expect(0, 'pack', 'data.bin')
        self.assertEqual(self.read('data.bin.kvt')[:4], b'kvt!')

    def test_existing_outputs_and_inputs_are_never_overwritten(self):
        self.write('taken.kvt', b'precious')
        self.expect(1, 'pack', '-o', 'taken.kvt', 'data.bin', message='taken.kvt: already exists; use -f')
        self.assertEqual(self.read('taken.kvt'), b'precious')
        self.expect(0, 'pack', '-f', '-o', 'taken.kvt', 'data.bin')
        self.assertEqual(self.read('taken.kvt'), self.read('plain.kvt'))
        # The input itself, even with -f and by another name.
        os.link(self.path('plain.kvt'), self.path('alias'))
        self.expect(1, 'unpack', '-f', '-o', 'alias', 'plain.kvt', message='alias: is the input file')
        self.expect(1, 'pack', '-f', '-o', 'data.bin', 'data.bin', message='is the input file')
        self.assertEqual(self.read('data.bin'), self.data)
        self.expect(1, 'pack', '-o', 'no-such-dir/out.kvt', 'data.bin', message='no-such-dir: cannot create')
        os.mkfifo(self.path('pipe'))
        self.expect(1, 'unpack', '-f', '-o', 'pipe', 'plain.kvt', message='pipe: is not a regular file; not replaced')
        self.assertTrue(stat.S_ISFIFO(os.stat(self.path('pipe')).st_mode))

    def test_unpack_refuses_what_is_not_whole_packed_data(self):
        packed = self.read('plain.kvt')
        # Cut inside a match item, just after a flag byte, and inside a group whose flags announce more.
        self.write('cut-in-match.kvt', b'kvt!\x00\xdc')
        self.write('flag-byte-alone.kvt', b'kvt!\x01a' + b'\xff')
        self.write('cut-group.kvt', b'kvt!\x03a')
        self.write('short.kvt', b'kv')
        self.write('other.kvt', b'\x0a\x05\x01\x08rest')
        cases = [('cut-in-match.kvt', 'packed data ends early at byte 6'),
                 ('flag-byte-alone.kvt', 'packed data ends early at byte 7'),
                 ('cut-group.kvt', 'packed data ends early at byte 6'),
                 ('short.kvt', 'not a packed file (2 bytes, too short for a magic)'),
                 ('other.kvt', 'not a packed file (unexpected magic 0a 05 01 08)')]
        for name, message in cases:
            with self.subTest(name=name):
                self.expect(1, 'unpack', '-o', 'out', name, message='%s: %s' % (name, message))
                self.assertFalse(os.path.exists(self.path('out')))
                self.expect(1, 'cat', name, message=message)

    def test_every_cut_inside_a_group_is_found(self):
        # 256 different bytes pack as 32 groups of a flag byte and 8 literals (9 bytes): a cut at a
        # group's end leaves a shorter body that is whole, any other cut is inside a group.
        self.write('distinct', bytes(range(256)))
        self.expect(0, 'pack', '-p', 'distinct')
        packed = self.read('distinct.kvt')
        self.assertEqual(len(packed), 4 + 32 * 9)
        for cut in [*range(4, 4 + 4 * 9 + 1), *range(len(packed) - 9, len(packed))]:
            with self.subTest(cut=cut):
                self.write('cut.kvt', packed[:cut])
                rc, out, err = self.run_cli('cat', 'cut.kvt')
                if (cut - 4) % 9 == 0:
                    self.assertEqual((rc, out, err), (0, bytes(range((cut - 4) // 9 * 8)), ''))
                else:
                    self.assertEqual((rc, out), (1, b''))
                    self.assertEqual(err, 'winbriv: cut.kvt: packed data ends early at byte %d\n' % cut)

    def test_cat_writes_each_file_in_turn_and_skips_bad_ones(self):
        self.write('bad.kvt', b'kvt!\x00\xdc')
        rc, out, err = self.run_cli('cat', 'plain.kvt', 'bad.kvt', 'stored.kvt', 'empty.kvt')
        self.assertEqual(rc, 1)
        self.assertEqual(out, self.data + self.data)
        self.assertEqual(err.count('\n'), 1)
        self.assertIn('bad.kvt: packed data ends early', err)

    def test_a_full_standard_output_is_an_error(self):
        for args in [('cat', 'plain.kvt'), ('chunks', '--extract', '2.2', 'nested.kvt')]:
            with self.subTest(args=args), open('/dev/full', 'wb') as full:
                done = subprocess.run([WINBRIV, *args], cwd=self.dir, stdout=full, stderr=subprocess.PIPE,
                                      env=dict(os.environ, TMPDIR=self.tmp, **SANITIZERS), timeout=120)
                self.assertEqual((done.returncode, done.stderr.decode()),
                                 (1, 'winbriv: standard output: cannot write: No space left on device\n'))
                self.assert_nothing_left()

    def test_dash_is_standard_input_and_output(self):
        data = self.read('data.bin')

        def piped(*args, stdin=b''):
            done = subprocess.run([WINBRIV, *args], cwd=self.dir, input=stdin, capture_output=True, timeout=120,
                                  env=dict(os.environ, TMPDIR=self.tmp, **SANITIZERS))
            self.assertEqual((done.returncode, done.stderr.decode()), (0, ''), args)
            self.assert_nothing_left()
            return done.stdout

        packed = piped('pack', '-', stdin=data)
        self.assertEqual(packed, self.read('plain.kvt'), 'pack - writes to standard output')
        self.assertEqual(piped('unpack', '-', stdin=packed), data)
        self.assertEqual(piped('cat', '-', stdin=packed), data)
        self.assertEqual(piped('unpack', '-o', '-', 'plain.kvt'), data)
        self.assertEqual(piped('pack', '-o', '-', 'data.bin'), self.read('plain.kvt'))
        piped('pack', '-o', 'from-stdin.kvt', '-', stdin=data)
        self.assertEqual(self.read('from-stdin.kvt'), self.read('plain.kvt'))
        self.assertIn(b'3 chunks', piped('chunks', '-', stdin=self.read('nested.kvt')))
        self.assertEqual(piped('chunks', '--extract', '2.1', '-o', '-', 'nested.kvt'), data[:1000])
        self.assertIn(b'standard input: packed (kvt!)', piped('info', '-', stdin=packed))
        palette_image(21, 7, 5).save(self.path('picture.pcx'))
        png = piped('pcx2png', '-', '-o', '-', stdin=self.read('picture.pcx'))
        again = Image.open(io.BytesIO(piped('png2pcx', '-', stdin=png)))
        original = Image.open(self.path('picture.pcx'))
        self.assertEqual(list(again.getdata()), list(original.getdata()))
        self.assertEqual([c >> 2 for c in again.getpalette()], [c >> 2 for c in original.getpalette()])
        # Named outputs keep their rules: nothing is replaced without -f; a failure names the input.
        self.expect(1, 'pack', '-o', 'from-stdin.kvt', '-', message='from-stdin.kvt: already exists')
        rc, out, err = self.run_cli('unpack', '-', stdin=subprocess.DEVNULL)
        self.assertEqual((rc, err), (1, 'winbriv: standard input: not a packed file (0 bytes, too short for a '
                                        'magic)\n'))
        self.assert_nothing_left()

    def test_binary_data_is_not_written_to_a_terminal(self):
        for args in [('pack', '-o', '-', 'data.bin'), ('pcx2png', '-o', '-', 'picture.pcx')]:
            with self.subTest(args=args):
                palette_image(21, 7, 5).save(self.path('picture.pcx'))
                leader, follower = pty.openpty()
                done = subprocess.run([WINBRIV, *args], cwd=self.dir, stdout=follower, stderr=subprocess.PIPE,
                                      env=dict(os.environ, TMPDIR=self.tmp, **SANITIZERS), timeout=120)
                os.close(follower)
                os.close(leader)
                self.assertEqual((done.returncode, done.stderr.decode()),
                                 (1, 'winbriv: standard output: is a terminal; redirect it, or name an output '
                                     'with -o\n'))
                self.assert_nothing_left()

    def test_info_reports_kinds_and_sizes(self):
        self.write('cut.kvt', b'kvt!\x00\xdc')
        n = len(self.read('plain.kvt'))
        out = self.expect(0, 'info', 'plain.kvt', 'stored.kvt', 'empty.kvt', 'nested.dat', 'nested.kvt',
                          'data.bin').decode().splitlines()
        self.assertEqual(out, [
            'plain.kvt: packed (kvt!), %d bytes, unpacked 20000 bytes (%.1f%% of the original)' % (n, 100.0 * n / 20000),
            'stored.kvt: stored (kvt.), 20004 bytes, unpacked 20000 bytes (100.0% of the original)',
            'empty.kvt: packed (kvt!), 4 bytes, unpacked 0 bytes',
            'nested.dat: plain, %d bytes, 3 chunks' % len(self.read('nested.dat')),
            out[4], 'data.bin: unknown, 20000 bytes'])
        self.assertRegex(out[4], r'^nested.kvt: packed \(kvt!\), \d+ bytes, unpacked %d bytes \(.*\), 3 chunks$'
                         % len(self.read('nested.dat')))
        rc, out, err = self.run_cli('info', '--json', 'plain.kvt', 'cut.kvt')
        self.assertEqual(rc, 1)
        self.assertIn('cut.kvt: packed data ends early at byte 6', err)
        self.assertEqual(json.loads(out), [
            {'file': 'plain.kvt', 'kind': 'packed', 'size': n, 'unpacked': 20000, 'ratio': round(n / 20000, 4)},
            {'file': 'cut.kvt', 'kind': 'packed', 'size': 6, 'error': 'packed data ends early at byte 6'}])


class ChunkTest(FixtureCase):
    LISTING = [['1', '0', 'stored', '3', '3', 'data, not chunks'],
               ['2', '11', 'compressed', None, '11485', '2 chunks'],
               ['2.1', '0', 'stored', '1000', '1000', 'data, not chunks'],
               ['2.2', '1008', 'compressed', None, '20000', 'data, not chunks'],
               ['3', None, 'stored', '0', '0', 'empty']]

    def listing(self, *args):
        lines = self.expect(0, 'chunks', *args).decode().splitlines()
        self.assertEqual(lines[1].split(), ['PATH', 'OFFSET', 'KIND', 'STORED', 'DATA', 'HOLDS'])
        return lines[0], [line.split(None, 5) for line in lines[2:]]

    def assert_listing(self, rows, expected):
        self.assertEqual(len(rows), len(expected))
        for row, want in zip(rows, expected):
            self.assertEqual([w if w is not None else r for r, w in zip(row, want)], row)

    def test_the_same_tree_in_every_kind_of_file(self):
        for name, kind in [('nested.dat', 'plain'), ('nested.kvt', 'packed (kvt!)'),
                           ('nested-stored.kvt', 'stored (kvt.)')]:
            with self.subTest(name=name):
                title, rows = self.listing(name)
                self.assertEqual(title, '%s: %s, 3 chunks in 11859 bytes of data' % (name, kind))
                self.assert_listing(rows, self.LISTING)

    def test_depth_and_offset(self):
        _, rows = self.listing('--depth', '1', 'nested.kvt')
        self.assertEqual([r[0] for r in rows], ['1', '2', '3'])
        self.assertEqual(rows[1][5], 'not listed (--depth)')
        # The tree behind a header of the game's own.
        self.write('headed.dat', b'LEVL' + self.read('nested.dat'))
        title, rows = self.listing('--offset', '4', 'headed.dat')
        self.assertTrue(title.endswith('from byte 4'), title)
        self.assert_listing(rows, self.LISTING)
        self.expect(1, 'chunks', 'headed.dat', message='headed.dat: its data is not a sequence of chunks')
        self.expect(1, 'chunks', '--offset', '99999', 'headed.dat', message='is past the end')

    def test_extract_gives_each_chunks_data(self):
        for path, data in [('1', b'abc'), ('2.1', self.data[:1000]), ('2.2', self.data), ('3', b'')]:
            with self.subTest(path=path):
                self.assertEqual(self.expect(0, 'chunks', '--extract', path, 'nested.kvt'), data)
                self.expect(0, 'chunks', '--extract', path, '-o', 'out', '-f', 'nested-stored.kvt')
                self.assertEqual(self.read('out'), data)
        self.expect(1, 'chunks', '--extract', '2.3', 'nested.kvt', message='no chunk 2.3: chunk 2 holds 2 chunks')
        self.expect(1, 'chunks', '--extract', '2.2.1', 'nested.kvt', message='chunk 2.2 is not a sequence of chunks')
        self.expect(1, 'chunks', '--extract', '1', '-o', 'out', 'nested.kvt', message='out: already exists')

    def test_a_listing_without_a_scratch_file_is_incomplete(self):
        # Compressed chunks are decoded through a scratch file in $TMPDIR: without one, what can be listed
        # is, and the exit status says that the rest is missing.
        rc, out, err = self.run_cli('chunks', 'nested.kvt', env={'TMPDIR': self.path('nosuch')})
        self.assertEqual(rc, 1, err)
        rows = [line.split(None, 5) for line in out.decode().splitlines()[2:]]
        self.assert_listing(rows, [self.LISTING[0], self.LISTING[1][:5] + [None], self.LISTING[4]])
        self.assertTrue(rows[1][5].startswith('not examined: cannot create a scratch file'), rows[1])
        self.assertEqual(err, 'winbriv: nested.kvt: the listing is incomplete: 1 chunk not examined (cannot create '
                              'a scratch file in %s: No such file or directory)\n' % self.path('nosuch'))

    def test_plain_data_past_the_bound_is_refused_unread(self):
        # A sparse file: over 1 GiB of empty chunk headers, which would all be held and listed.
        with open(self.path('huge.dat'), 'wb') as f:
            f.truncate((1 << 30) + 8)
        self.expect(1, 'chunks', 'huge.dat', message='huge.dat: its data is too large to list (over 1 GiB)')
        self.expect(1, 'chunks', '--extract', '1', 'huge.dat', message='too large to list')

    def test_corrupt_chunks_are_named(self):
        # The compressed chunk 2 alone, with a data size one more than its body gives, and one less.
        chunk2 = bytearray(self.read('nested.dat')[11:11851])
        for size, why in [(11486, 'corrupt: its body gives 11485 bytes'),
                          (11484, 'corrupt: its body goes on after its data')]:
            struct.pack_into('>i', chunk2, 4, -size)
            self.write('bad.dat', bytes(chunk2))
            _, rows = self.listing('bad.dat')
            self.assertEqual(rows[0][5], why)
            self.expect(1, 'chunks', '--extract', '1', 'bad.dat', message='chunk 1: ' + why)
        # A size past the end, and a header cut short.
        self.write('past.dat', struct.pack('>ii', 10, 10) + b'abc')
        self.expect(1, 'chunks', 'past.dat', message='the chunk at byte 0 runs 7 bytes past the end')
        self.write('short.dat', b'\x00\x00\x00')
        self.expect(1, 'chunks', 'short.dat', message='the data ends inside the header at byte 0')
        # A compressed chunk claiming far more data than its body could hold is not decoded.
        self.write('bomb.dat', struct.pack('>ii', 2, -2000000000) + b'\x00\x00')
        _, rows = self.listing('bomb.dat')
        self.assertIn('cannot come from 2 body bytes', rows[0][5])


def palette_image(width, height, seed):
    """A palette image of all 256 colours in noise and runs, with a random palette."""
    im = Image.new('P', (width, height))
    im.putdata([((x * 2654435761 ^ (y * 40503 + seed)) >> 7 & 0xFF) if y % 3 else (x // 9 + seed) % 256
                for y in range(height) for x in range(width)])
    im.putpalette([(i * 97 + seed * 31) % 256 for i in range(768)])
    return im


def catches_interrupt(pid):
    """Whether the process has a handler for SIGINT (from /proc/PID/status)."""
    try:
        with open('/proc/%d/status' % pid) as f:
            caught = next(line for line in f if line.startswith('SigCgt:'))
    except (OSError, StopIteration):
        return False
    return int(caught.split()[1], 16) >> (signal.SIGINT - 1) & 1 == 1


class ImageTest(Case):
    def pixels_and_palette(self, name):
        im = Image.open(self.path(name))
        self.assertEqual(im.mode, 'P', name)
        return list(im.getdata()), im.getpalette()[:768] + [0] * (768 - len(im.getpalette()[:768]))

    def test_pillow_pcx_to_png_and_back(self):
        # Odd widths, which Pillow pads to an even number of bytes per line.
        for width, height in [(77, 5), (1, 1), (320, 200), (513, 3)]:
            with self.subTest(size=(width, height)):
                palette_image(width, height, width).save(self.path('in.pcx'))
                self.expect(0, 'pcx2png', '-f', 'in.pcx')
                pixels, palette = self.pixels_and_palette('in.pcx')
                png_pixels, png_palette = self.pixels_and_palette('in.png')
                self.assertEqual(png_pixels, pixels)
                # 6-bit components scaled as the library's PCX writer scales them.
                self.assertEqual(png_palette, [(c >> 2) * 255 // 63 for c in palette])
                self.expect(0, 'png2pcx', '-f', '-o', 'back.pcx', 'in.png')
                back_pixels, back_palette = self.pixels_and_palette('back.pcx')
                self.assertEqual(back_pixels, pixels)
                self.assertEqual([c >> 2 for c in back_palette], [c >> 2 for c in palette])
                # back.pcx came from save_pcx: its round trip is byte for byte.
                self.expect(0, 'pcx2png', '-f', '-o', 'again.png', 'back.pcx')
                self.expect(0, 'png2pcx', '-f', '-o', 'again.pcx', 'again.png')
                self.assertEqual(self.read('again.pcx'), self.read('back.pcx'))

    def test_indexed_png_from_pillow_and_libpng_keep_their_indices(self):
        im = palette_image(61, 17, 3)
        im.save(self.path('pillow.png'))
        # ImageMagick writes PNG through libpng; PNG8 keeps the image indexed (it may order the palette
        # its own way, so the check is against what it wrote, read back by Pillow).
        subprocess.run([CONVERT, self.path('pillow.png'), 'PNG8:' + self.path('magick.png')], check=True)
        small = Image.new('P', (9, 4))
        small.putdata([i % 4 for i in range(36)])
        small.putpalette([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
        small.save(self.path('two-bit.png'), bits=2)
        subprocess.run([os.environ['MAKE_PNG'], self.dir], check=True, env=dict(os.environ, **SANITIZERS))
        for name in ['pillow.png', 'magick.png', 'two-bit.png', 'libpng-8bit.png', 'libpng-4bit-interlaced.png']:
            with self.subTest(name=name):
                self.expect(0, 'png2pcx', '-f', '-o', 'out.pcx', name)
                pixels, palette = self.pixels_and_palette(name)
                out_pixels, out_palette = self.pixels_and_palette('out.pcx')
                self.assertEqual(out_pixels, pixels)
                self.assertEqual([c >> 2 for c in out_palette], [c >> 2 for c in palette])

    def test_truecolour_and_grey_png_are_quantized(self):
        # ImageMagick's truecolour copy of a 256-colour image keeps every colour (at 6 bits).
        palette_image(64, 40, 5).save(self.path('indexed.png'))
        subprocess.run([CONVERT, self.path('indexed.png'), 'PNG24:' + self.path('true.png')], check=True)
        self.expect(0, 'png2pcx', 'true.png')
        original = Image.open(self.path('true.png')).convert('RGB').getdata()
        quantized = Image.open(self.path('true.pcx')).convert('RGB').getdata()
        self.assertEqual([tuple(c >> 2 for c in p) for p in quantized], [tuple(c >> 2 for c in p) for p in original])
        # More colours than fit: a gradient comes out closer than with Pillow's own quantizer, and a grey
        # ramp within what 6-bit components allow.
        gradient = Image.new('RGB', (96, 64))
        gradient.putdata([(x * 8 % 256, y * 4, (x + y) * 2 % 256) for y in range(64) for x in range(96)])
        gradient.save(self.path('gradient.png'))
        gradient.convert('L').save(self.path('grey.png'))

        def error(image, name):
            ours = Image.open(self.path(name)).convert('RGB').getdata()
            return sum(abs(a - b) for p, q in zip(image.getdata(), ours) for a, b in zip(p, q)) / len(ours) / 3

        self.expect(0, 'png2pcx', 'gradient.png')
        gradient.quantize(256).save(self.path('pillow.png'))
        self.assertLess(error(gradient, 'gradient.pcx'), error(gradient, 'pillow.png'))
        self.expect(0, 'png2pcx', 'grey.png')
        self.assertLess(error(gradient.convert('L').convert('RGB'), 'grey.pcx'), 2)

    def test_keep_index0_pins_the_key_colour(self):
        im = Image.new('RGBA', (50, 30), (255, 0, 255, 255))
        im.putdata([(255, 0, 255, 255) if (x + y) % 3 == 0 else (0, 0, 0, 0) if x < 5 else
                    (x * 5, y * 8, 250, 255) if x % 7 else (254, 0, 255, 255)
                    for y in range(30) for x in range(50)])
        im.save(self.path('sprite.png'))
        for key in ['ff00ff', '#FF00FF', '255,0,255']:
            with self.subTest(key=key):
                self.expect(0, 'png2pcx', '-f', '--keep-index0', key, 'sprite.png')
                pixels, palette = self.pixels_and_palette('sprite.pcx')
                source = list(im.getdata())
                for p, s in zip(pixels, source):
                    self.assertEqual(p == 0, s[3] == 0 or s[:3] == (255, 0, 255), s)
                self.assertEqual(palette[:3], [255, 0, 255])
        # Without a key, index 0 is one colour among others and transparency is ignored.
        self.expect(0, 'png2pcx', '-f', 'sprite.png')
        self.expect(1, 'png2pcx', '-f', '--keep-index0', 'ff00ff', 'sprite.pcx', message='sprite.pcx: an indexed image keeps its indices')
        palette_image(8, 8, 1).save(self.path('indexed.png'))
        self.expect(1, 'png2pcx', '--keep-index0', 'ff00ff', 'indexed.png', message='an indexed image keeps')

    def test_transparent_turns_alpha_into_index0(self):
        # A soft edge: red at alpha 0 to 255, on a transparent black surround.
        alphas = [0, 0, 30, 60, 100, 127, 128, 160, 200, 255, 255, 255]
        icon = Image.new('RGBA', (len(alphas), 2))
        icon.putdata([(200, 0, 0, a) for a in alphas] + [(0, 0, 0, 0)] * len(alphas))
        icon.save(self.path('icon.png'))

        def converted(*options):
            self.expect(0, 'png2pcx', '-f', '-o', 'icon.pcx', *options, 'icon.png')
            pixels, palette = self.pixels_and_palette('icon.pcx')
            return pixels, [tuple(palette[3 * i:3 * i + 3]) for i in pixels]

        def six_bits(c):
            return (c >> 2) * 255 // 63  # a component as the library's PCX reader and writer give it back

        # Below the threshold (128 by default), index 0 and nothing else; above it, the colour itself.
        pixels, colours = converted('--transparent')
        self.assertEqual([p == 0 for p in pixels], [a < 128 for a in alphas] + [True] * len(alphas))
        self.assertEqual(set(c for p, c in zip(pixels, colours) if p != 0), {(six_bits(200), 0, 0)})
        # Composited on white: the soft edge blends into it, index 0 takes the background's colour.
        pixels, colours = converted('--transparent', '--background', 'ffffff')
        for a, p, c in zip(alphas, pixels, colours):
            if a >= 128:
                want = tuple(six_bits((v * a + 255 * (255 - a) + 127) // 255) for v in (200, 0, 0))
                self.assertEqual(c, want, 'alpha %d' % a)
        self.assertEqual(colours[0], (255, 255, 255))
        # A threshold of its own, and a key colour for index 0.
        pixels, colours = converted('--transparent', '--threshold', '200', '--keep-index0', 'ff00ff')
        self.assertEqual([p == 0 for p in pixels[:len(alphas)]], [a < 200 for a in alphas])
        self.assertEqual(colours[0], (255, 0, 255))
        self.expect(2, 'png2pcx', '--threshold', '10', 'icon.png')
        self.expect(2, 'png2pcx', '--transparent', '--threshold', '300', 'icon.png')
        self.expect(2, 'png2pcx', '--background', 'blue', 'icon.png')

    def test_transparent_moves_a_palette_images_transparent_colour_to_index0(self):
        image = Image.new('P', (6, 1))
        image.putpalette([40, 40, 40, 80, 80, 80, 120, 120, 120, 255, 0, 255, 160, 160, 160] + [0] * 753)
        image.putdata([0, 1, 2, 3, 3, 4])
        image.save(self.path('sprite.png'), transparency=3)
        self.expect(0, 'png2pcx', 'sprite.png')
        self.assertEqual(self.pixels_and_palette('sprite.pcx')[0], [0, 1, 2, 3, 3, 4], 'kept without the option')
        self.expect(0, 'png2pcx', '-f', '--transparent', 'sprite.png')
        pixels, palette = self.pixels_and_palette('sprite.pcx')
        # Colour 3 swapped with colour 0: the pixels follow their colours.
        self.assertEqual(pixels, [3, 1, 2, 0, 0, 4])
        self.assertEqual(palette[9:12], [40, 40, 40])
        self.assertEqual(palette[0:3], [0, 0, 0])
        self.assertEqual(palette[3:6], [80, 80, 80])

    def test_damaged_and_unsupported_images_are_refused(self):
        good = self.path('good.pcx')
        palette_image(33, 9, 2).save(good)
        pcx = self.read('good.pcx')
        Image.new('RGB', (8, 8), (1, 2, 3)).save(self.path('rgb.pcx'))
        Image.new('1', (8, 8)).save(self.path('mono.pcx'))
        empty_window = bytearray(pcx)
        struct.pack_into('<HH', empty_window, 4, 40, 0)
        narrow = bytearray(pcx)
        struct.pack_into('<H', narrow, 66, 20)
        three_bits, two_planes = bytearray(pcx), bytearray(pcx)
        three_bits[3] = 3
        two_planes[65] = 2
        palette_image(20, 20, 1).save(self.path('good.png'))
        png = self.read('good.png')
        cases = [('cut-header.pcx', pcx[:100], 'PCX header cut short (100 of 128 bytes)'),
                 ('cut-pixels.pcx', pcx[:200], 'PCX pixel data ends early at byte 200'),
                 ('three-bits.pcx', bytes(three_bits), '3 bits per pixel in 1 plane: not a kind of PCX'),
                 ('two-planes.pcx', bytes(two_planes), '8 bits per pixel in 2 planes: not a kind of PCX'),
                 ('window.pcx', bytes(empty_window), 'PCX window is empty (x 40 to 32'),
                 ('narrow.pcx', bytes(narrow), 'PCX lines of 20 bytes are narrower than the image (33 pixels)'),
                 ('text.pcx', b'hello, world\n' * 20, 'not a PCX file')]
        for name, data, message in cases:
            with self.subTest(name=name):
                if data is not None:
                    self.write(name, data)
                self.expect(1, 'pcx2png', '-o', 'out.png', name, message='%s: %s' % (name, message))
                self.assertFalse(os.path.exists(self.path('out.png')))
        for name, data, message in [('cut.png', png[:len(png) // 2], 'PNG: '), ('text.png', b'hello', 'not a PNG'),
                                    ('huge.png', None, 'too large for PCX: 70000 x 1')]:
            with self.subTest(name=name):
                if data is not None:
                    self.write(name, data)
                else:
                    Image.new('P', (70000, 1)).save(self.path(name))
                self.expect(1, 'png2pcx', '-o', 'out.pcx', name, message=name + ': ' + message)
                self.assertFalse(os.path.exists(self.path('out.pcx')))
        # What the library does not load, the viewer names, with the way to a file it loads.
        self.expect(1, 'view', 'rgb.pcx', message="rgb.pcx: 24-bit PCX (3 planes): load_pcx loads 8-bit "
                                                  "single-plane images only; 'winbriv png2pcx' turns it into one")

    def test_every_common_pcx_kind_converts_as_netpbm_and_imagemagick_read_it(self):
        rng = random.Random(7)
        noise = Image.new('RGB', (37, 11))
        noise.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(37 * 11)])
        for colours in (2, 4, 8, 16, 200):
            noise.quantize(colours).convert('RGB').save(self.path('c%d.ppm' % colours))
            noise.quantize(colours).save(self.path('c%d.png' % colours))
        noise.save(self.path('rgb.ppm'))
        translucent = noise.copy()
        translucent.putalpha(Image.frombytes('L', noise.size, bytes(rng.randrange(256) for _ in range(37 * 11))))
        translucent.save(self.path('rgba.png'))

        def netpbm(source, *options):
            return subprocess.run(['ppmtopcx', *options, self.path(source)], capture_output=True, check=True).stdout

        def magick(source):
            return subprocess.run([CONVERT, self.path(source), 'pcx:-'], capture_output=True, check=True).stdout

        def pillow(mode):
            out = io.BytesIO()
            (noise.quantize(200) if mode == 'P' else noise.convert(mode)).save(out, 'PCX')
            return out.getvalue()

        grey = bytearray(pillow('L'))[:-769]  # the end palette gone: a grey image's ramp is the default
        grey[68] = 2
        # name: (the file, bits per pixel and planes it has, whether netpbm and ImageMagick read it as we do)
        kinds = {
            'netpbm-1bit': (netpbm('c2.ppm'), (1, 1), 'netpbm'),
            'netpbm-1bit-2planes': (netpbm('c4.ppm'), (1, 2), 'netpbm'),
            'netpbm-1bit-3planes': (netpbm('c8.ppm'), (1, 3), 'netpbm'),
            'netpbm-1bit-4planes': (netpbm('c16.ppm'), (1, 4), 'netpbm'),
            'netpbm-2bit': (netpbm('c4.ppm', '-packed'), (2, 1), 'netpbm magick'),
            'netpbm-4bit': (netpbm('c16.ppm', '-packed'), (4, 1), 'netpbm magick'),
            'netpbm-8bit': (netpbm('c200.ppm'), (8, 1), 'netpbm magick'),
            'netpbm-24bit': (netpbm('rgb.ppm'), (8, 3), 'netpbm magick'),
            'magick-8bit': (magick('c16.png'), (8, 1), 'netpbm magick'),
            'magick-24bit': (magick('rgb.ppm'), (8, 3), 'netpbm magick'),
            'magick-32bit': (magick('rgba.png'), (8, 4), 'magick'),
            'pillow-1bit': (pillow('1'), (1, 1), 'netpbm'),
            'pillow-8bit-grey': (pillow('L'), (8, 1), 'netpbm magick'),
            'pillow-8bit': (pillow('P'), (8, 1), 'netpbm magick'),
            'pillow-24bit': (pillow('RGB'), (8, 3), 'netpbm magick'),
            'grey-without-end-palette': (bytes(grey), (8, 1), ''),
        }
        for name, (data, (bits, planes), readers) in kinds.items():
            with self.subTest(kind=name):
                self.write(name + '.pcx', data)
                self.assertEqual((data[3], data[65]), (bits, planes))
                self.expect(0, 'pcx2png', name + '.pcx')
                ours = Image.open(self.path(name + '.png'))
                ours.load()
                # Indexed kinds stay indexed, with their own colours; 8-bit ones go through the library,
                # whose palette has 6 bits a component.
                self.assertEqual(ours.mode, {1: 'P', 3: 'RGB', 4: 'RGBA'}[planes if bits == 8 else 1])
                six_bits = bits * planes == 8
                got = [tuple(c >> 2 if six_bits else c for c in p) for p in ours.convert('RGBA').getdata()]
                references = {'netpbm': ['pcxtoppm', self.path(name + '.pcx')],
                              'magick': [CONVERT, self.path(name + '.pcx'), 'png:-']}
                for reader in readers.split():
                    seen = Image.open(io.BytesIO(subprocess.run(references[reader], capture_output=True,
                                                                check=True).stdout)).convert('RGBA')
                    self.assertEqual(got, [tuple(c >> 2 if six_bits else c for c in p) for p in seen.getdata()],
                                     reader)
                source = {'grey-without-end-palette': noise.convert('L'), 'magick-32bit': translucent,
                          'pillow-1bit': noise.convert('1')}.get(name)
                if source is not None:
                    self.assertEqual(got, [tuple(c >> 2 if six_bits else c for c in p)
                                           for p in source.convert('RGBA').getdata()])
                # png2pcx takes the PCX itself, and gives one the library loads: the same colours where
                # there are 256 or fewer.
                self.expect(0, 'png2pcx', '-o', name + '-8bit.pcx', name + '.pcx')
                again = self.read(name + '-8bit.pcx')
                self.assertEqual((again[3], again[65]), (8, 1))
                if planes == 1 or bits == 1:
                    self.expect(0, 'pcx2png', '-o', name + '-again.png', name + '-8bit.pcx')
                    back = Image.open(self.path(name + '-again.png')).convert('RGBA').getdata()
                    self.assertEqual([tuple(c >> 2 for c in p) for p in back], [tuple(c >> 2 for c in p) for p in got]
                                     if not six_bits else got)

    def test_info_shows_the_pcx_header(self):
        odd = palette_image(77, 5, 1)
        odd.save(self.path('odd.pcx'))
        Image.new('RGB', (8, 8)).save(self.path('rgb.pcx'))
        Image.new('1', (8, 8)).save(self.path('mono.pcx'))
        n, m, k = (len(self.read(name)) for name in ('odd.pcx', 'rgb.pcx', 'mono.pcx'))
        used = len(set(odd.getdata()))
        out = self.expect(0, 'info', 'odd.pcx', 'rgb.pcx', 'mono.pcx').decode().splitlines()
        self.assertEqual(out, [
            'odd.pcx: PCX version 5, 77 x 5, 8 bits per pixel, 1 plane, 78 bytes per line, end palette yes, '
            '%d bytes, %d colours, load_pcx loads it' % (n, used),
            'rgb.pcx: PCX version 5, 8 x 8, 8 bits per pixel, 3 planes, 8 bytes per line, end palette no, '
            '%d bytes, 1 colour, load_pcx does not load it (winbriv png2pcx turns it into a file it loads)' % m,
            'mono.pcx: PCX version 2, 8 x 8, 1 bit per pixel, 1 plane, 2 bytes per line, end palette no, '
            '%d bytes, 1 colour, load_pcx does not load it (winbriv png2pcx turns it into a file it loads)' % k])
        entry = json.loads(self.expect(0, 'info', '--json', 'odd.pcx'))[0]
        self.assertEqual(entry, {'file': 'odd.pcx', 'kind': 'pcx', 'size': n, 'version': 5, 'width': 77,
                                 'height': 5, 'bits_per_pixel': 8, 'planes': 1, 'bytes_per_line': 78,
                                 'end_palette': True, 'colours': used, 'load_pcx': True})

    def test_view_shows_until_closed(self):
        palette_image(40, 30, 1).save(self.path('in.pcx'))
        # SDL's dummy video driver: a window that nobody sees; an interrupt is SDL's quit event.
        environment = dict(os.environ, TMPDIR=self.tmp, SDL_VIDEODRIVER='dummy', **SANITIZERS)
        environment['ASAN_OPTIONS'] = 'abort_on_error=1:detect_leaks=0'  # SDL keeps its video state
        view = subprocess.Popen([WINBRIV, 'view', 'in.pcx'], cwd=self.dir, env=environment,
                                stderr=subprocess.PIPE)
        # The interrupt is sent once SDL catches it (it does from its start-up on), however slow the machine.
        while view.poll() is None and not catches_interrupt(view.pid):
            time.sleep(0.05)
        self.assertIsNone(view.poll(), view.stderr.read() if view.poll() is not None else '')
        view.send_signal(signal.SIGINT)
        self.assertEqual(view.wait(timeout=30), 0)
        rc, _, err = self.run_cli('view', 'in.pcx', env={'SDL_VIDEODRIVER': 'no-such-driver',
                                                         'ASAN_OPTIONS': 'abort_on_error=1:detect_leaks=0'})
        self.assertEqual((rc, err.startswith('winbriv: in.pcx: no display')), (1, True), err)

    def test_view_without_a_display_says_so(self):
        # With no display named, SDL would pick by itself a driver whose window nobody sees; the command
        # must refuse at once instead of waiting for a key that cannot come.
        palette_image(40, 30, 1).save(self.path('in.pcx'))
        environment = {name: value for name, value in os.environ.items()
                       if name not in ('DISPLAY', 'WAYLAND_DISPLAY', 'XDG_RUNTIME_DIR', 'SDL_VIDEODRIVER')}
        environment.update(TMPDIR=self.tmp, **SANITIZERS)
        environment['ASAN_OPTIONS'] = 'abort_on_error=1:detect_leaks=0'  # SDL keeps its video state
        done = subprocess.run([WINBRIV, 'view', 'in.pcx'], cwd=self.dir, capture_output=True, env=environment,
                              timeout=60)
        # Our one line comes last; libwayland may say before it that it found no runtime directory.
        lines = done.stderr.decode().splitlines()
        self.assertEqual(done.returncode, 1, lines)
        self.assertTrue(lines and lines[-1].startswith('winbriv: in.pcx: no display'), lines)
        self.assertEqual([line for line in lines if line.startswith('winbriv')], lines[-1:])


class RecordingTest(Case):
    """Recordings of keyboard polls (tests/replay/data: one made natively, one by Winbriv.dll under Wine):
    what info says of them, their keys by frame, and cut and damaged copies."""

    def recording(self, name):
        with open(os.path.join(os.environ['RECORDINGS'], name), 'rb') as f:
            return self.write(name, f.read())

    def test_info_names_a_recording(self):
        native, dll = self.recording('native.rec'), self.recording('dll.rec')
        out = self.expect(0, 'info', native, dll).decode().splitlines()
        self.assertRegex(out[0], r'^native.rec: Winbriv recording \(format 1, Winbriv [0-9.]+ native\), 263 bytes, '
                         r'320 x 200 mode, 149 frames \(2.5 s at 60 Hz\), 150 polls, keys used: A LEFT$')
        self.assertRegex(out[1], r'^dll.rec: Winbriv recording \(format 1, Winbriv [0-9.]+ windows-x86\), ')
        report = json.loads(self.expect(0, 'info', '--json', native))[0]
        self.assertEqual({k: report[k] for k in ('kind', 'width', 'height', 'frames', 'polls', 'keys')},
                         {'kind': 'recording', 'width': 320, 'height': 200, 'frames': 149, 'polls': 150,
                          'keys': ['A', 'LEFT']})

    def test_replay_keys_lists_presses_and_releases_by_frame(self):
        out = self.expect(0, 'replay-keys', self.recording('native.rec')).decode().splitlines()
        self.assertTrue(out[0].startswith('native.rec: Winbriv recording'), out)
        self.assertEqual([line.split() for line in out[1:]],
                         [['FRAME', 'POLL', 'EVENTS'], ['5', '6', 'press', 'A'], ['40', '41', 'release', 'A'],
                          ['60', '61', 'press', 'LEFT'], ['100', '101', 'release', 'LEFT']])

    def test_cut_and_damaged_recordings(self):
        data = self.read(self.recording('native.rec'))
        self.write('cut.rec', data[:200])
        out = self.expect(0, 'info', 'cut.rec').decode()
        self.assertIn('60 polls', out)
        self.assertIn('cut short at byte 122 ', out)
        damaged = bytearray(data)
        damaged[160] ^= 0x40
        self.write('damaged.rec', bytes(damaged))
        for command in ('info', 'replay-keys'):
            self.expect(1, command, 'damaged.rec', message='damaged.rec: is damaged: block 2')

    def test_the_command_neither_records_nor_replays(self):
        Image.new('P', (8, 8)).save(self.path('in.pcx'))
        rc, _, err = self.run_cli('pcx2png', 'in.pcx', env={'WINBRIV_RECORD': self.path('made.rec'),
                                                            'WINBRIV_REPLAY': self.path('missing.rec')})
        self.assertEqual(rc, 0, err)
        self.assertFalse(os.path.exists(self.path('made.rec')))


class InstallTest(Case):
    def test_cmake_install_puts_the_command_and_its_manual_in_place(self):
        prefix = self.path('prefix')
        subprocess.run([os.environ['CMAKE'], '--install', os.environ['BUILD_DIR'], '--prefix', prefix],
                       check=True, capture_output=True)
        done = subprocess.run([os.path.join(prefix, 'bin', 'winbriv'), '--version'], capture_output=True,
                              env=dict(os.environ, **SANITIZERS))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stdout.decode(), r'^winbriv \d')
        for page in ['winbriv', 'winbriv-info', 'winbriv-pack', 'winbriv-unpack', 'winbriv-cat', 'winbriv-chunks',
                     'winbriv-pcx2png', 'winbriv-png2pcx', 'winbriv-view', 'winbriv-replay-keys']:
            with open(os.path.join(prefix, 'share', 'man', 'man1', page + '.1')) as f:
                text = f.read()
            self.assertIn('.TH "%s" "1"' % page, text)
            self.assertIn('.SH NAME', text)
        # man finds the pages beside the prefix's bin on PATH, or through MANPATH; a MANPATH of the
        # prefix's pages and the system's (the empty entry) finds both.
        for env in [{'PATH': os.path.join(prefix, 'bin') + ':' + os.environ['PATH']},
                    {'MANPATH': os.path.join(prefix, 'share', 'man') + ':'}]:
            with self.subTest(env=env):
                found = subprocess.run(['man', '-w', 'winbriv-pack'], capture_output=True, text=True,
                                       env=dict(os.environ, **env))
                self.assertEqual(found.stdout.strip(), os.path.join(prefix, 'share', 'man', 'man1', 'winbriv-pack.1'),
                                 found.stderr)
        # file(1) names packed and stored files with the installed magic.
        subprocess.run([os.environ['MAKE_FIXTURES'], self.dir], check=True, env=dict(os.environ, **SANITIZERS))
        magic = os.path.join(prefix, 'share', 'winbriv', 'magic')
        for name, kind in [('plain.kvt', 'Winbriv packed file (kvt!, LZSS-compressed)'),
                           ('stored.kvt', 'Winbriv stored file (kvt., uncompressed)')]:
            named = subprocess.run(['file', '-b', '-m', magic, self.path(name)], capture_output=True, text=True)
            self.assertEqual(named.stdout.strip(), kind, named.stderr)
            mime = subprocess.run(['file', '-b', '--mime-type', '-m', magic, self.path(name)], capture_output=True,
                                  text=True)
            self.assertEqual(mime.stdout.strip(), 'application/x-winbriv-' + kind.split()[1])


class CorpusTest(Case):
    """Every subcommand over the fuzz targets' committed corpora, and the readers over seeded mutants of
    them: an exit status of 0, 1 or 2, never a signal (in the sanitizer build a finding aborts), never
    a temporary file left."""

    COMMANDS = [('info',), ('info', '--json'), ('cat',), ('unpack', '-f', '-o', 'out'), ('pack', '-f', '-o', 'out'),
                ('chunks',), ('chunks', '--extract', '1.1'), ('pcx2png', '-f', '-o', 'out'),
                ('png2pcx', '-f', '-o', 'out')]
    READERS = [('info',), ('cat',), ('chunks',), ('pcx2png', '-f', '-o', 'out')]
    SEED = 20261222

    def check(self, data, commands, what):
        name = self.write('input', data)
        for command in commands:
            with self.subTest(input=what, args=command):
                rc, _, err = self.run_cli(*command, name)
                self.assertIn(rc, (0, 1, 2), err)
                self.assertNotIn('Sanitizer', err)
                self.assert_nothing_left()

    def test_every_command_on_every_corpus_file(self):
        corpus = os.environ['FUZZ_CORPUS']
        files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names)
        self.assertGreater(len(files), 20)
        rng = random.Random(self.SEED)
        for source in files:
            what = os.path.relpath(source, corpus)
            with open(source, 'rb') as f:
                data = f.read()
            self.check(data, self.COMMANDS, what)
            # A few bytes changed, and a cut: the corpus files lie near the edges of the formats.
            mutant = bytearray(data)
            for _ in range(1 + len(data) // 64):
                if mutant:
                    mutant[rng.randrange(len(mutant))] = rng.randrange(256)
            self.check(bytes(mutant), self.READERS, '%s mutated (seed %d)' % (what, self.SEED))
            self.check(data[:rng.randrange(len(data) + 1)], self.READERS, '%s cut (seed %d)' % (what, self.SEED))


if __name__ == '__main__':
    unittest.main()
