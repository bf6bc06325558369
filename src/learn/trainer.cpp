/*
 * Fits a float net to the training positions by mini-batch AdamW. Trainer::run() shuffles an
 * epoch, gathers each batch and passes it to step(), which takes the gradient from
 * batch_gradient() and updates weights and moments in place. After the last batch it measures the
 * validation loss, records the epoch and saves. Threads work on disjoint slices and are joined
 * after each phase, so no locks are needed. The shuffled order is not in the checkpoint, as seed
 * and epoch rebuild it. To continue a run, call resume() before run() on a trainer built with the
 * same settings and data.
 */
#include "learn/trainer.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>
#include <thread>

#include "util/clock.h"
#include "util/fnv.h"
#include "util/random.h"

namespace {

constexpr char CHECKPOINT_MAGIC[9] = "CVNTRAIN";
// resume() refuses a file with another number, so raise this whenever the order or width of the
// fields in save_checkpoint() changes.
constexpr uint32_t CHECKPOINT_VERSION = 1;
constexpr uint64_t SHUFFLE_STREAM = 0x73687566;  // the epochs' orders: this stream plus the epoch

// Runs work(0..threads) at once, work(0) on the calling thread.
template <typename Work>
void run_on_threads(int threads, const Work& work) {
    // Capturing work by reference holds because every helper is joined before the function
    // returns. With one thread no helper starts.
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; t++) helpers.emplace_back([&work, t] { work(t); });
    work(0);
    for (std::thread& helper : helpers) helper.join();
}

// The part [begin, end) of count items that thread t of threads takes.
struct Slice {
    size_t begin, end;
};
// The end of slice t is computed exactly as the beginning of slice t + 1, so the slices cover
// count without gap or overlap. Ten items on three threads give [0, 3), [3, 6) and [6, 10); with
// fewer items than threads some slices are empty.
Slice slice_of(size_t count, int t, int threads) {
    return {count * size_t(t) / size_t(threads), count * size_t(t + 1) / size_t(threads)};
}

// Hashes the raw bytes, so the order of the positions counts as well as their content, and any
// padding must hold fixed values. The struct's size must be a multiple of eight for the copy to
// fit the words.
uint64_t hash_positions(uint64_t hash, const std::vector<TrainingPosition>& positions) {
    for (const TrainingPosition& p : positions) {
        uint64_t words[sizeof p / 8];
        std::memcpy(words, &p, sizeof p);
        for (uint64_t w : words) hash = fnv1a_mix(hash, w);
    }
    return hash;
}

// A checkpoint's fields, written and read in one order.
class CheckpointFile {
public:
    // A failed open leaves file_ null, so open() must be checked before anything is read or
    // written.
    CheckpointFile(const std::string& path, const char* mode) : file_(std::fopen(path.c_str(), mode)) {}
    ~CheckpointFile() {
        if (file_) std::fclose(file_);
    }
    CheckpointFile(const CheckpointFile&) = delete;
    CheckpointFile& operator=(const CheckpointFile&) = delete;
    bool open() const { return file_ != nullptr; }
    bool good() const { return good_; }
    // Buffered data may reach the disk only in fclose, so a write can fail as late as here.
    // Clearing file_ keeps the destructor from closing it twice.
    bool close() {
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed && good_;
    }

    template <typename T>
    void put(const T& value) { put_bytes(&value, sizeof value); }
    // The first failure sticks in good_ and turns later calls into no-ops, so a caller can write
    // or read many fields and check once.
    void put_bytes(const void* data, size_t size) { good_ = good_ && std::fwrite(data, 1, size, file_) == size; }
    template <typename T>
    T get() {
        // Zeroed first, so a failed read does not hand back an uninitialised value.
        T value{};
        get_bytes(&value, sizeof value);
        return value;
    }
    void get_bytes(void* data, size_t size) { good_ = good_ && std::fread(data, 1, size, file_) == size; }
    // Consumes a byte when there is one, so it belongs after the last field.
    bool at_end() { return std::fgetc(file_) == EOF; }

private:
    std::FILE* file_;
    bool good_ = true;
};

}  // namespace

// With lr 0.001 and 101 steps, step 0 gives 0.001, step 50 gives 0.00051 (the cosine is 0) and
// step 100 gives 0.00002.
double scheduled_lr(double lr, uint64_t step, uint64_t steps) {
    const double progress = steps > 1 ? double(step) / double(steps - 1) : 0.0;
    const double final_lr = lr * TRAIN_LR_FINAL_FRACTION;
    // Without the cap on progress, a step past the last would make the cosine climb again.
    return final_lr + (lr - final_lr) * 0.5 * (1.0 + std::cos(std::numbers::pi * std::min(progress, 1.0)));
}

// Members are initialised in the order of their declaration, so net_.layout is ready when the
// moments and gradient buffers take their size from it. The hash of the training positions seeds
// that of the validation positions, so one number identifies both sets.
Trainer::Trainer(const std::vector<TrainingPosition>* train, const std::vector<TrainingPosition>* validation,
                 const TrainSettings& settings)
    : train_(train),
      validation_(validation),
      settings_(settings),
      data_hash_(hash_positions(hash_positions(FNV_OFFSET_BASIS, *train), *validation)),
      net_(settings.shape),
      first_moment_(net_.layout.size, 0.0f),
      second_moment_(net_.layout.size, 0.0f),
      gradients_(size_t(std::max(settings.threads, 1)), FloatArray(net_.layout.size, 0.0f)) {
    // The same clamp sized gradients_, so there is one buffer for each thread that step() starts.
    settings_.threads = std::max(settings_.threads, 1);
    settings_.batch = std::max(settings_.batch, 1);
    init_float_net(&net_, settings_.seed);
}

// Rounds up so that a shorter last batch is counted: 100000 positions in batches of 16384 make 7
// batches, the last of 1696. An empty training set gives 0.
uint64_t Trainer::batches_per_epoch() const {
    return (train_->size() + size_t(settings_.batch) - 1) / size_t(settings_.batch);
}

// The thread count, checkpoint path and stop_after are left out, so a run may be resumed with
// other values of these. Seventeen significant digits tell any two different doubles apart.
std::string Trainer::identity() const {
    const TrainSettings& s = settings_;
    char text[512];
    std::snprintf(text, sizeof text,
                  "train %zu validation %zu data %016" PRIx64 " hidden %d features %s epochs %d batch %d lr %.17g "
                  "wd %.17g lambda %.17g k %.17g power %.17g seed %" PRIu64,
                  train_->size(), validation_->size(), data_hash_, s.shape.hidden,
                  nnue_feature_set_info(s.shape.features).name, s.epochs, s.batch, s.lr,
                  s.weight_decay, s.loss.lambda, s.loss.k, s.loss.power, s.seed);
    return text;
}

void Trainer::shuffle_epoch(int epoch) {
    order_.resize(train_->size());
    // Starting from the plain order, not from the last epoch's, makes the result depend on seed
    // and epoch alone. A run resumed in the middle of an epoch relies on this to find the same
    // batches.
    for (size_t i = 0; i < order_.size(); i++) order_[i] = uint32_t(i);
    GameRandom random(settings_.seed, SHUFFLE_STREAM + uint64_t(epoch));
    // Fisher-Yates from the end: slot i - 1 swaps with a random slot in 0..i - 1, itself included.
    for (size_t i = order_.size(); i > 1; i--) std::swap(order_[i - 1], order_[random.below(uint32_t(i))]);
}

double batch_gradient(const FloatNet& net, const TrainingPosition* positions, size_t count, const LossSettings& loss,
                      std::vector<FloatArray>* buffers) {
    const int threads = int(buffers->size());
    std::vector<double> losses(size_t(threads), 0.0);
    // Each thread scales by the whole batch's count, not its own share, so that the added buffers
    // give the gradient of the mean. count must be at least 1.
    const float scale = 1.0f / float(count);
    run_on_threads(threads, [&](int t) {
        FloatArray& gradient = (*buffers)[size_t(t)];
        // The buffers are reused from batch to batch, so the previous gradient has to be cleared.
        std::fill(gradient.begin(), gradient.end(), 0.0f);
        const Slice part = slice_of(count, t, threads);
        losses[size_t(t)] = add_gradient(net, positions + part.begin, part.end - part.begin, loss, scale, gradient.data());
    });
    // Starts only after all threads have finished their own buffers. Each one writes its own range
    // of the first buffer while reading the same range of the others.
    run_on_threads(threads, [&](int t) {
        const Slice part = slice_of(net.layout.size, t, threads);
        float* __restrict sum = (*buffers)[0].data();
        for (int other = 1; other < threads; other++) {
            const float* __restrict more = (*buffers)[size_t(other)].data();
            for (size_t i = part.begin; i < part.end; i++) sum[i] += more[i];
        }
    });
    double sum = 0.0;
    for (double l : losses) sum += l;
    return sum;
}

double Trainer::step(const TrainingPosition* positions, size_t count) {
    const double loss = batch_gradient(net_, positions, count, settings_.loss, &gradients_);

    const uint64_t steps = batches_per_epoch() * uint64_t(settings_.epochs);
    // The schedule counts steps from 0, so the rate is taken before steps_ goes up; the
    // corrections below count from 1 and would divide by zero at 0.
    const float lr = float(scheduled_lr(settings_.lr, steps_, steps));
    steps_++;
    const float beta1 = float(ADAM_BETA1), beta2 = float(ADAM_BETA2);
    // The moments start at zero and would be too small at first. At step 1, m is 0.1 * g and
    // correction1 is 0.1, which gives back g; likewise v / correction2 gives g squared, so the
    // first update is close to +1 or -1 for any g well above epsilon.
    const float correction1 = float(1.0 - std::pow(ADAM_BETA1, double(steps_)));
    const float correction2 = float(1.0 - std::pow(ADAM_BETA2, double(steps_)));
    const float decay = float(settings_.weight_decay), epsilon = float(ADAM_EPSILON);
    const int threads = settings_.threads;
    run_on_threads(threads, [&](int t) {
        const Slice part = slice_of(net_.layout.size, t, threads);
        const float* __restrict gradient = gradients_[0].data();
        float* __restrict weights = net_.values.data();
        float* __restrict m = first_moment_.data();
        float* __restrict v = second_moment_.data();
        for (size_t i = part.begin; i < part.end; i++) {
            const float g = gradient[i];
            m[i] = beta1 * m[i] + (1.0f - beta1) * g;
            v[i] = beta2 * v[i] + (1.0f - beta2) * g * g;
            const float update = (m[i] / correction1) / (std::sqrt(v[i] / correction2) + epsilon);
            // The decay pulls on the weight directly and stays out of the moments, so the division
            // by the root of v does not rescale it.
            const float w = weights[i] - lr * (update + decay * weights[i]);
            weights[i] = std::min(std::max(w, -NNUE_WEIGHT_LIMIT), NNUE_WEIGHT_LIMIT);
        }
    });
    return loss;
}

double Trainer::mean_loss(const std::vector<TrainingPosition>& positions) const {
    if (positions.empty()) return std::numeric_limits<double>::quiet_NaN();
    const int threads = settings_.threads;
    std::vector<double> losses(size_t(threads), 0.0);
    run_on_threads(threads, [&](int t) {
        const Slice part = slice_of(positions.size(), t, threads);
        losses[size_t(t)] = sum_of_losses(net_, positions.data() + part.begin, part.end - part.begin, settings_.loss);
    });
    double sum = 0.0;
    for (double loss : losses) sum += loss;
    return sum / double(positions.size());
}

double Trainer::validation_loss() const { return mean_loss(*validation_); }

// The position in the run lives in the members, so the loops go on from whatever resume() loaded,
// even in the middle of an epoch.
TrainEnd Trainer::run(const std::function<void(const TrainProgress&)>& progress,
                      const std::function<void(int epoch, const EpochRecord&)>& epoch_done,
                      const std::atomic<bool>* stop) {
    const uint64_t batches = batches_per_epoch();
    const size_t batch_size = size_t(settings_.batch);
    int trained = 0;
    while (epoch_ < settings_.epochs) {
        shuffle_epoch(epoch_);
        const int64_t start = now_ms();
        // These count this call's batches only, as start does, so speed and time left are not
        // distorted by work done before a resume.
        uint64_t run_batches = 0, run_positions = 0;
        const auto seconds = [&] { return double(now_ms() - start) / 1000.0; };
        while (batch_ < batches) {
            // Tested between batches, where weights, moments and counters agree with one another
            // and can be saved.
            if (stop && stop->load()) {
                // Added before saving, so that the checkpoint carries the time spent so far.
                epoch_seconds_ += seconds();
                return save_checkpoint(&error_) ? TrainEnd::STOPPED : TrainEnd::FAILED;
            }
            const size_t begin = size_t(batch_) * batch_size;
            const size_t count = std::min(batch_size, train_->size() - begin);
            batch_positions_.resize(count);
            // step() needs the batch in one contiguous array, so the shuffled positions are copied
            // together.
            for (size_t i = 0; i < count; i++) batch_positions_[i] = (*train_)[order_[begin + i]];
            // Read before step() raises steps_, so the rate reported is the one this batch used.
            const double lr = scheduled_lr(settings_.lr, steps_, batches * uint64_t(settings_.epochs));
            epoch_loss_ += step(batch_positions_.data(), count);
            epoch_positions_ += count;
            batch_++;
            run_batches++;
            run_positions += count;
            if (progress) {
                // The clock counts milliseconds, and a quick first batch could otherwise divide by
                // zero.
                const double elapsed = std::max(seconds(), 1e-3);
                const double per_batch = elapsed / double(run_batches);
                const double epoch_left = per_batch * double(batches - batch_);
                progress(TrainProgress{epoch_ + 1, settings_.epochs, batch_, batches,
                                       epoch_loss_ / double(epoch_positions_), double(run_positions) / elapsed,
                                       epoch_left,
                                       epoch_left + per_batch * double(batches) * double(settings_.epochs - epoch_ - 1),
                                       lr});
            }
        }
        // Taken before validation_loss() runs, so the validation time is not counted as training.
        const double train_seconds = epoch_seconds_ + seconds();
        const EpochRecord record{epoch_positions_ ? epoch_loss_ / double(epoch_positions_) : 0.0, validation_loss(),
                                 train_seconds};
        history_.push_back(record);
        // The counters move to the start of the next epoch before the save; a checkpoint with the
        // old ones would not match the history just extended.
        epoch_++;
        batch_ = 0;
        epoch_loss_ = 0.0;
        epoch_positions_ = 0;
        epoch_seconds_ = 0.0;
        if (!settings_.checkpoint.empty() && !save_checkpoint(&error_)) return TrainEnd::FAILED;
        if (epoch_done) epoch_done(epoch_, record);
        trained++;
        // trained is at least 1 here, so a stop_after of 0 never pauses. Reaching stop_after on
        // the last epoch counts as finished.
        if (trained == settings_.stop_after && epoch_ < settings_.epochs) return TrainEnd::PAUSED;
    }
    return TrainEnd::FINISHED;
}

bool Trainer::save_checkpoint(std::string* error) const {
    if (settings_.checkpoint.empty()) return true;
    // Written beside the real checkpoint and renamed over it at the end, so a failed write leaves
    // the previous checkpoint intact.
    const std::string temporary = settings_.checkpoint + ".new";
    {
        CheckpointFile file(temporary, "wb");
        if (!file.open()) {
            *error = "cannot write " + temporary;
            return false;
        }
        file.put_bytes(CHECKPOINT_MAGIC, 8);
        file.put(CHECKPOINT_VERSION);
        const std::string id = identity();
        file.put(uint32_t(id.size()));
        file.put_bytes(id.data(), id.size());
        // From here on the order and types must match the reads in resume().
        file.put(int32_t(epoch_));
        file.put(batch_);
        file.put(steps_);
        file.put(epoch_loss_);
        file.put(epoch_positions_);
        file.put(epoch_seconds_);
        file.put(uint32_t(history_.size()));
        for (const EpochRecord& r : history_) {
            file.put(r.train_loss);
            file.put(r.validation_loss);
            file.put(r.seconds);
        }
        file.put(uint64_t(net_.layout.size));
        for (const FloatArray* array : {&net_.values, &first_moment_, &second_moment_})
            file.put_bytes(array->data(), net_.layout.size * sizeof(float));
        if (!file.close()) {
            *error = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code failure;
    std::filesystem::rename(temporary, settings_.checkpoint, failure);
    if (failure) {
        *error = "cannot rename " + temporary + ": " + failure.message();
        return false;
    }
    return true;
}

// Everything is read into locals and moved into the members only after the last check, so a failed
// resume leaves the trainer as it was.
bool Trainer::resume(std::string* error) {
    const std::string& path = settings_.checkpoint;
    CheckpointFile file(path, "rb");
    if (!file.open()) {
        *error = "no checkpoint " + path + " to resume from";
        return false;
    }
    char magic[8] = {};
    file.get_bytes(magic, 8);
    if (!file.good() || std::memcmp(magic, CHECKPOINT_MAGIC, 8) != 0 || file.get<uint32_t>() != CHECKPOINT_VERSION) {
        *error = path + " is not a checkpoint of this trainer";
        return false;
    }
    const uint32_t id_size = file.get<uint32_t>();
    // The cap keeps a damaged length from asking for a huge allocation. identity() stays below 512
    // characters, so a longer text fails the comparison anyway.
    std::string id(std::min(id_size, 4096u), '\0');
    file.get_bytes(id.data(), id.size());
    if (!file.good() || id != identity()) {
        *error = path + " was saved by a run with other settings or data (" + id + "; this run: " + identity() + ")";
        return false;
    }
    const int32_t epoch = file.get<int32_t>();
    const uint64_t batch = file.get<uint64_t>(), steps = file.get<uint64_t>();
    const double epoch_loss = file.get<double>();
    const uint64_t epoch_positions = file.get<uint64_t>();
    const double epoch_seconds = file.get<double>();
    const uint32_t epochs_done = file.get<uint32_t>();
    std::vector<EpochRecord> history;
    // Reads at most one record more than the settings' epochs; an oversized count then fails the
    // comparison with epoch below.
    for (uint32_t e = 0; e < epochs_done && e <= uint32_t(settings_.epochs) && file.good(); e++) {
        EpochRecord r;
        r.train_loss = file.get<double>();
        r.validation_loss = file.get<double>();
        r.seconds = file.get<double>();
        history.push_back(r);
    }
    const uint64_t size = file.get<uint64_t>();
    FloatNet net(settings_.shape);
    FloatArray first(net.layout.size), second(net.layout.size);
    if (size == net.layout.size)
        for (FloatArray* array : {&net.values, &first, &second})
            file.get_bytes(array->data(), net.layout.size * sizeof(float));
    // at_end() comes after all the reads, so bytes left over count as damage too. The history must
    // hold one record per finished epoch.
    if (!file.good() || size != net.layout.size || !file.at_end() || epoch < 0 || epoch > settings_.epochs ||
        history.size() != size_t(epoch) || batch > batches_per_epoch()) {
        *error = path + " is damaged";
        return false;
    }
    net_ = std::move(net);
    first_moment_ = std::move(first);
    second_moment_ = std::move(second);
    history_ = std::move(history);
    epoch_ = epoch;
    batch_ = batch;
    steps_ = steps;
    epoch_loss_ = epoch_loss;
    epoch_positions_ = epoch_positions;
    epoch_seconds_ = epoch_seconds;
    return true;
}
